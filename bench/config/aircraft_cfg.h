// The Aircraft.cfg of the configuration benchmarks: a file as simulators
// carry them, the reference section, COUNT variation sections of 30 keys
// (about 800 bytes) each with blank lines between, and a few sections of the aircraft at
// the end. No section holds the sample livery's variation.
#pragma once

#include <string>

inline std::string AircraftCfg(int count) {
  std::string out = "[fltsim.0]\r\ntitle=Keswin Orvex\r\nsim=Orvex\r\nmodel=\r\ntexture=\r\nui_variation=House\r\n\r\n";
  for (int n = 1; n <= count; ++n) {
    const std::string i = std::to_string(n);
    out += "[fltsim." + i + "]\r\ntitle=Keswin Orvex livery " + i + "\r\nsim=Orvex\r\nmodel=\r\npanel=\r\nsound=\r\n";
    out += "texture=" + i + "\r\nkb_checklists=\r\nkb_reference=\r\nui_manufacturer=Keswin\r\nui_type=Orvex\r\n";
    out += "ui_variation=Livery number " + i + "\r\ndescription=A livery of the Keswin Orvex, number " + i +
           ", for the benchmark.\\nSecond line of its text, as long as an installed livery's description"
           " is, with its dates written 01\\/02\\/2026 and its author named.\\nThird line: the textures,"
           " the panel and the sound of the aircraft.\r\n";
    out += "atc_heavy=0\r\natc_id=KB" + i + "\r\natc_airline=BENCH\r\natc_flight_number=" + i + "\r\n";
    out += "visual_damage=1\r\natc_parking_types=RAMP\r\natc_parking_codes=BN\r\n";
    out += "prop_anim_ratio=-1.5\r\nisUserSelectable=1\r\nisAirTraffic=1\r\nwip_indicator=2\r\n";
    out += "ui_createdby=Keswin livery workshop, bench\r\nui_typerole=Commercial Airliner\r\n";
    out += "kb_weights=Keswin Orvex weights " + i + "\r\ncategory=airplane\r\n\r\n";
  }
  out +=
      "[General]\r\natc_type=ORVEX\r\natc_model=OX58\r\neditable=1\r\n\r\n[weight_and_balance]\r\nmax_gross_weight="
      "58000\r\n";
  return out;
}
