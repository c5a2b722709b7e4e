#include "runtime/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

#include "runtime/error.h"
#include "runtime/helpers.h"
#include "runtime/state.h"
#include "text/LxAccess.h"
#include "text/encoding.h"
#include "text/finders.h"
#include "text/utf8.h"

namespace Parlune {

std::atomic<bool> initialized{false};

std::string ctrlInfinite;
std::string ctrlRangeBegin;
std::string ctrlRangeEnd;
std::string ctrlBlockBegin;
std::string ctrlBlockEnd;
std::string ctrlName;
std::string ctrlSemicolon;
std::string ctrlNL;
std::string ctrlCR;
std::string ctrlTempBegin;
std::string ctrlTempEnd;
std::string ctrlConfig;
std::vector<char32_t> ctrlEndPoints;

std::bitset<7> oprParms[16];

namespace {

std::once_flag baseOnce;

// Operand kinds each statement accepts, by statement code.
constexpr unsigned long kStatementMasks[16] = {
    0x6E, 0x6E, 0x01, 0x01, 0x01, 0x01, 0x04, 0x04, 0x02, 0x01, 0x01, 0x01, 0x09, 0x09, 0x01, 0x01,
};

void fillBase() {
  ctrlInfinite = findIdentifier(3, 6);
  ctrlRangeBegin = findIdentifier(3, 9);
  ctrlRangeEnd = findIdentifier(3, 10);
  ctrlBlockBegin = findIdentifier(3, 4);
  ctrlBlockEnd = findIdentifier(3, 5);
  ctrlName = findIdentifier(3, 1);
  ctrlSemicolon = findIdentifier(3, 8);
  ctrlNL = findIdentifier(3, 11);
  ctrlCR = findIdentifier(3, 12);
  ctrlTempBegin = findIdentifier(3, 15);
  ctrlTempEnd = findIdentifier(3, 16);
  ctrlConfig = findIdentifier(3, 17);
  ctrlEndPoints = {getCP(ctrlNL, 0), getCP(ctrlCR, 0), getCP(ctrlSemicolon, 0)};
  for (int i = 0; i < 16; ++i) oprParms[i] |= std::bitset<7>(kStatementMasks[i]);
  initialized.store(true);
}

std::string fromUnits(const void* data, std::size_t bytes, int encoding) {
  return encSrcToDst(std::string_view(static_cast<const char*>(data), bytes), encoding, 2);
}

// The process umask, read without changing it (umask() would race with
// other threads creating files).
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
      } catch (...) {
        break;
      }
    }
  }
  return 022;
}

// Writes data to a fresh file beside target and renames it over the target,
// so that the target is either the old file or the complete new one.
bool replaceFileWith(const std::string& target, const std::string& data) {
  std::string pattern = target + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  mode_t mode = 0666 & ~currentUmask();
  struct stat old {};
  if (stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
  bool ok = fchmod(fd, mode) == 0;
  const char* p = data.data();
  std::size_t left = data.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = std::rename(pattern.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(pattern.c_str());
  return ok;
}

}  // namespace

void initBase() { std::call_once(baseOnce, fillBase); }

void finalizeBase() {}

void finalizeLibrary() {}

bool initLibrary(const std::string& path, int encodingId) {
  if (!initialized.load()) initBase();
  clearError();
  templateLevel = 0;
  initConfig(path, 2);
  if (!errorMsg.empty()) return false;
  initLog(config.logChannel);
  if (!errorMsg.empty()) return false;
  int caller;
  if (config.encoding != 1) {
    caller = config.encoding;
  } else if (encodingId != 1) {
    caller = encodingId;
  } else {
    caller = getBestEncoding(1);
  }
  encoding = caller;
  logEncoding = config.logEncoding != 1 ? config.logEncoding : caller;
  return true;
}

std::string conv(const std::u16string& text) {
  return fromUnits(text.data(), text.size() * sizeof(char16_t), isBigEndian ? 4 : 3);
}

std::string conv(const std::u32string& text) {
  return fromUnits(text.data(), text.size() * sizeof(char32_t), isBigEndian ? 6 : 5);
}

std::string conv(const std::wstring& text) {
  static_assert(sizeof(wchar_t) == 4, "wide strings hold 32-bit code points");
  return fromUnits(text.data(), text.size() * sizeof(wchar_t), isBigEndian ? 6 : 5);
}

std::string conv(const std::string& text, int encodingId) { return fromUnits(text.data(), text.size(), encodingId); }

bool fileConvert(const std::string& source, const std::string& target, int sourceEncoding, int targetEncoding) {
  clearError();
  LxAccess input;
  input.assignFile(source);
  if (!errorMsg.empty()) return false;

  // The target is opened for writing only once the text is ready; a target
  // that names the source (under any spelling) would lose the source.
  std::error_code ec;
  if (std::filesystem::exists(target, ec) && std::filesystem::equivalent(source, target, ec)) {
    setError(ERR_FILE + ", in- and out file must differ");
    return false;
  }

  int from = sourceEncoding;
  if (from == 1) from = getBOMEncoding(input, 0);
  if (from == 1) from = config.encoding;
  if (from == 1) from = encoding;
  if (from == 1) from = getBestEncoding(1);
  int to = targetEncoding;
  if (to == 1) to = encoding;
  if (to == 1) to = getBestEncoding(1);

  const std::uint64_t limit = static_cast<std::uint64_t>(config.maxFileSize > 0 ? config.maxFileSize : 0) * 1000000ULL;
  const std::uint64_t size = input.size();
  if (size > limit) {
    setError(ERR_FILE + ", file too big to scan '" + source + "'");
    return false;
  }

  std::string data = input.substr(0, size);
  if (!errorMsg.empty()) return false;
  if (data.size() != size) {
    setError(ERR_FILE + ", cannot read '" + source + "'");
    return false;
  }
  if (from != 2) data = encToUtf8(data, from);
  if (to != 2) data = utf8ToEnc(data, to);
  if (size > 0 && data.empty()) {
    setError(ERR_FILE + ", cannot convert '" + source + "'");
    return false;
  }

  // A link as target keeps being a link: the file it points to is replaced.
  std::string destination = target;
  if (std::filesystem::is_symlink(target, ec)) {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) destination = resolved.string();
  }
  if (!replaceFileWith(destination, data)) {
    setError(ERR_FILE + ", cannot open '" + target + "'");
    return false;
  }
  return true;
}

}  // namespace Parlune
