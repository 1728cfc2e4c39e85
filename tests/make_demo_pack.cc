// Writes the demo pack that ships in docs/: make_demo_pack docs/demo.zrp
#include <cstdio>
#include <string>

#include "tests/pack_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_demo_pack PACK\n", stderr);
    return 2;
  }
  unzrp::testing::PackBuilder pack;
  // The hex escape in CAF\xC9.TXT ends at the dot, which is no hex digit; a letter from A to F
  // there would be read as part of the escape.
  pack.Add("README.TXT", "This file came out of a pack.\n")
      .Add("CAF\xC9.TXT", "A name in ISO 8859-1: the byte E9 is an e with an acute accent.\n")
      .Add("SND\\RAIN.RAW", unzrp::testing::Content(6000, 7))
      .Add("NOTES.TXT", "SND\\RAIN.RAW is written only when the folder SND exists.\n");
  pack.WriteTo(argv[1]);
  return 0;
}
