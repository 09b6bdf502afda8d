#include "toolkit/error_box_text.h"

std::string ErrorBoxText(const std::string& message) {
  // Codes compare unsigned, so the upper half of the code page counts as above.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
    return message + '.';
  }
  return message;
}
