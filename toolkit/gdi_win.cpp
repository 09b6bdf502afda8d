/*
 * Describes fonts for GDI and returns each one in a handle that deletes it on destruction.
 */
#include "toolkit/gdi.h"

FontSpec FormFont() { return {}; }

FontHandle CreateFontFrom(const FontSpec& spec) {
  LOGFONTA lf{};
  lf.lfHeight = -spec.char_height;  // negative: the character height, not the cell's
  lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  // Cuts a longer face name to 31 characters and the terminator, all that the structure holds.
  lstrcpynA(lf.lfFaceName, spec.face.c_str(), LF_FACESIZE);
  return FontHandle(CreateFontIndirectA(&lf));
}

FontHandle CreateMessageFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  // If the system does not supply its metrics, the forms' font is used instead.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return FontHandle(CreateFontIndirectA(&metrics.lfMessageFont));
  }
  return CreateFontFrom(FormFont());
}
