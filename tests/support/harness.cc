#include "support/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/interruption.h"
#include "platform/posix_file_system.h"
#include "shell/session.h"

namespace lum::testing {

namespace fs = std::filesystem;

Harness::Harness(Storage storage) : operations(program_operations()) {
  if (storage == Storage::kMemory) {
    auto memory = std::make_unique<MemoryFileSystem>();
    // fs_ owns the file system; memory_ only points into it. A null memory_ is also how the file
    // methods below tell that the files are in a real folder.
    memory_ = memory.get();
    fs_ = std::move(memory);
    return;
  }
  temporary_ = std::make_unique<TemporaryFolder>("lumconvert-test");
  folder_ = temporary_->path().string();
  fs_ = std::make_unique<PosixFileSystem>(folder_);
}

Harness::~Harness() = default;

Harness& Harness::keys(std::string_view codes) {
  for (char c : codes) keyboard_.press(static_cast<std::uint8_t>(c));
  return *this;
}

Harness& Harness::key(std::uint8_t code) {
  keyboard_.press(code);
  return *this;
}

Harness& Harness::esc_after_polls(long long polls) {
  keyboard_.press_after_polls(27, polls);
  return *this;
}

Harness& Harness::key_when_shown(std::uint8_t code, std::string text) {
  keyboard_.press_when_shown(code, std::move(text));
  return *this;
}

Harness& Harness::signal_when_shown(int signal_number, std::string text) {
  keyboard_.signal_when_shown(signal_number, std::move(text));
  return *this;
}

Harness& Harness::then(std::function<void()> check) {
  keyboard_.then(std::move(check));
  return *this;
}

Harness::Outcome Harness::run() {
  // The noted signal is the process's: none is left from another run.
  clear_interrupt();
  // A guard and not a call at the end, so that a noted signal is cleared on each way out, also by
  // an exception that is not caught here.
  struct ClearAfter {
    ~ClearAfter() { clear_interrupt(); }
  } clear_after;
  Session session(screen_, keyboard_, *fs_, clock_);
  try {
    int status = run_program(session, operations);
    return Outcome{true, status};
  } catch (const ScriptExhausted&) {
    // The usual end of a test that stops at a key wait. The 0 is only a filler; status has a
    // meaning when `ended` is true.
    return Outcome{false, 0};
  } catch (const ScriptStuck& stuck) {
    ADD_FAILURE() << "the program waits for a key, but the next key waits for \"" << stuck.waiting_for
                  << "\" to be shown";
    return Outcome{false, 0};
  }
}

std::string Harness::row(int r) const {
  std::string text = screen_.row_text(r);
  // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Harness::write_file(const std::string& name, std::string_view bytes) {
  if (memory_) {
    memory_->set_file(name, std::string(bytes));
    return;
  }
  fs::path path = fs::path(folder_) / name;
  // A name may contain folders; they are made first, since ofstream doesn't create them.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Harness::read_file(const std::string& name) const {
  // A missing file reads as "" in both kinds of storage, just like an empty one; exists() tells
  // them apart.
  if (memory_) return memory_->has_file(name) ? memory_->file(name) : std::string();
  std::ifstream in(fs::path(folder_) / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Harness::exists(const std::string& name) const {
  if (memory_) return memory_->has_file(name);
  return fs::exists(fs::path(folder_) / name);
}

void Harness::make_directory(const std::string& name) {
  if (memory_) {
    memory_->add_directory(name);
    return;
  }
  fs::create_directories(fs::path(folder_) / name);
}

std::string gedcom(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    // The last line gets its CR LF too, so the text ends with a complete line.
    text.append("\r\n");
  }
  return text;
}

}  // namespace lum::testing
