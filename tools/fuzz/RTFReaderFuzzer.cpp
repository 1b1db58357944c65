// Feeds arbitrary bytes to the RTF reader, then checks that what it read survives the writer:
// written and read again it gives the same text. With QUILLET_FUZZ_STRICT=1 in the environment it
// also checks that writing that again gives the same bytes (every attribute survived), a stronger
// property worth a run by hand after changing the codec.
#include <cstdint>
#include <cstdlib>

#include "platform/log/Logger.h"
#include "platform/text/RTFReader.h"
#include "platform/text/RTFWriter.h"

using namespace quillet;

namespace {

void check(const QByteArray& bytes) {
  const std::optional<AttributedString> s = RTFReader::read(bytes);
  if (!s) return;
  const QByteArray rtf = RTFWriter::write(*s);
  const std::optional<AttributedString> back = RTFReader::read(rtf);
  if (!back || back->string() != s->string()) std::abort();
  static const bool strict = qEnvironmentVariableIntValue("QUILLET_FUZZ_STRICT") == 1;
  if (strict && RTFWriter::write(*back) != rtf) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Logger::get().set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  check(bytes);
  // Most random inputs are not RTF at all; give them a header so they reach the parser.
  if (!bytes.startsWith("{\\rtf")) check("{\\rtf1 " + bytes);
  return 0;
}
