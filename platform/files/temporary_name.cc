#include "platform/files/temporary_name.h"

namespace unzrp {
namespace {

constexpr std::size_t KEPT_BYTES = 200;  // with ".", "." and ".tmp", 10 digits: 216 in all

bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

}  // namespace

std::string TemporaryName(const std::string& target, std::uint32_t number) {
  std::size_t kept = target.size();
  if (kept > KEPT_BYTES) {
    kept = KEPT_BYTES;
    while (kept > 0 && ContinuesCharacter(target[kept])) --kept;
  }
  std::string name = ".";  // built up in steps: GCC 12 misreads "." + string as overlapping
  name.append(target, 0, kept);
  name += '.';
  name += std::to_string(number);
  name += ".tmp";
  return name;
}

}  // namespace unzrp
