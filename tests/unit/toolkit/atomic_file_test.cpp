/*
 * Exercises atomic replacement of files on a real file system, once for general targets that may
 * be links and once for plain files where links are refused. The fixture gives a test its own
 * scratch folder, and the helpers look at the result from outside through streams, stat and a
 * count of folder entries. Refusals are checked from two sides: the exception that comes out, and
 * the folder left as it was, with no temporary file beside the target.
 */
#include "toolkit/files/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "toolkit/files/plain_file.h"

using namespace rechtecke;

namespace fs = std::filesystem;

namespace {

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart, and the test name keeps
    // tests within one process apart.
    dir_ = fs::temp_directory_path() /
           ("rechtecke-file-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run whose process id is used again may have left files here, which would upset the
    // entry counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string At(const char* name) const { return (dir_ / name).string(); }
  // A file that is missing or can't be opened reads as an empty string, so comparing with
  // non-empty text also proves that the file exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Drops the file type and keeps the permission bits with setuid, setgid and sticky. If stat
  // fails, the zeroed struct makes the result 0.
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  // Counts direct children only. A link counts as one entry even when it dangles, and hidden names
  // count too.
  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

}  // namespace

TEST_F(AtomicFile, ReplacesRegularFilesAndWritesThroughLinks) {
  // A new file: the umask's mode.
  const mode_t mask = umask(027);
  // 0666 without the bits of 027 gives the 0640 expected below. The mask belongs to the whole
  // process, so it is put back before anything is checked.
  WriteFileAtomically(At("new"), "fresh");
  umask(mask);
  EXPECT_EQ(Read(At("new")), "fresh");
  EXPECT_EQ(Mode(At("new")), 0640u);

  // An existing private file keeps its mode.
  WriteFileAtomically(At("private"), "old");
  chmod(At("private").c_str(), 0600);
  WriteFileAtomically(At("private"), "new");
  EXPECT_EQ(Read(At("private")), "new");
  EXPECT_EQ(Mode(At("private")), 0600u);

  // A link stays a link; the file it points to is replaced, also when the
  // link is relative, chained or dangling.
  WriteFileAtomically(At("target"), "old");
  // A relative target is resolved from the folder of the link, not from the working directory of
  // the test.
  fs::create_symlink("target", At("link"));
  fs::create_symlink("link", At("chain"));
  fs::create_symlink("absent", At("dangling"));
  WriteFileAtomically(At("chain"), "through");
  WriteFileAtomically(At("dangling"), "created");
  EXPECT_TRUE(fs::is_symlink(At("link")));
  EXPECT_TRUE(fs::is_symlink(At("chain")));
  EXPECT_EQ(Read(At("target")), "through");
  EXPECT_TRUE(fs::is_symlink(At("dangling")));
  EXPECT_EQ(Read(At("absent")), "created");
  // The seven are new, private, target, link, chain, dangling and absent.
  EXPECT_EQ(Entries(), 7u);  // nothing temporary left
}

TEST_F(AtomicFile, RefusesWhatIsNotARegularFileAndTouchesNothing) {
  mkfifo(At("fifo").c_str(), 0644);
  fs::create_directory(At("folder"));
  fs::create_symlink("fifo", At("to-fifo"));
  std::vector<std::string> refused = {At("fifo"), At("folder"), At("to-fifo"), At("missing/file"),
                                      ""};
  // Creating a device node needs privileges and can fail even for root, so this case joins the
  // list only when the node exists.
  if (geteuid() == 0 && mknod(At("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    refused.push_back(At("device"));
  }
  for (const std::string& path : refused) {
    bool called = false;
    EXPECT_THROW(CheckWriteTarget(path), std::runtime_error) << path;
    try {
      // The writer reports success, so an exception here can only come from the refusal itself,
      // and called shows whether it came before the writer ran.
      WriteFileAtomically(path, [&called](std::FILE*) { return called = true; });
      ADD_FAILURE() << "written: " << path;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(called) << path;
  }
  EXPECT_TRUE(fs::is_fifo(At("fifo")));
  EXPECT_TRUE(fs::is_directory(At("folder")));
  EXPECT_EQ(Entries(), fs::exists(At("device")) ? 4u : 3u);  // no temporary left
}

TEST_F(AtomicFile, AFailedWriterLeavesTheOldFileAndNoTemporary) {
  WriteFileAtomically(At("kept"), "old");
  EXPECT_THROW(WriteFileAtomically(At("kept"),
                                   [](std::FILE* f) {
                                     // Some output has to exist before the failure, otherwise a
                                     // half-written target would go unnoticed.
                                     std::fputs("half", f);
                                     return false;
                                   }),
               std::runtime_error);
  EXPECT_EQ(Read(At("kept")), "old");
  EXPECT_EQ(Entries(), 1u);
  // A writer that throws: its exception goes on, and no temporary stays.
  EXPECT_THROW(WriteFileAtomically(At("kept"),
                                   [](std::FILE* f) -> bool {
                                     std::fputs("half", f);
                                     // logic_error is not a runtime_error, so the check can tell
                                     // the writer's own exception from the one raised when a
                                     // writer returns false.
                                     throw std::logic_error("writer failed");
                                   }),
               std::logic_error);
  EXPECT_EQ(Read(At("kept")), "old");
  EXPECT_EQ(Entries(), 1u);
  CheckWriteTarget(At("kept"));
  // This name doesn't exist yet. The check must accept it without creating it, which the count of
  // 1 confirms.
  CheckWriteTarget(At("new"));
  EXPECT_EQ(Entries(), 1u);  // the trial leaves nothing
}

// A folder's own files: never through a link, never anything but a plain
// file of the user, for reading and for writing alike.
TEST_F(AtomicFile, PlainFilesRefuseLinksSecondNamesAndOddFilesAndTouchNothing) {
  WriteFileAtomically(At("victim"), "secret");
  struct TCase {
    // The entry to create, how to create it at a given path, and a part of the message expected
    // when it is refused.
    const char* name;
    std::function<void(const std::string&)> make;
    const char* why;
  };
  const TCase cases[] = {
      {"link", [this](const std::string& p) { fs::create_symlink(At("victim"), p); },
       "it is a symbolic link"},
      {"dangling", [this](const std::string& p) { fs::create_symlink(At("nowhere"), p); },
       "it is a symbolic link"},
      {"hardlink", [this](const std::string& p) { fs::create_hard_link(At("victim"), p); },
       "it has a second name"},
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "it is not a regular file"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "it is not a regular file"},
  };
  for (const TCase& c : cases) {
    const std::string path = At(c.name);
    c.make(path);
    // Opening a fifo for reading normally waits for a writer, so an Open that blocked would hang
    // here instead of failing.
    for (const int flags : {O_RDONLY, O_WRONLY | O_APPEND}) {
      try {
        TPlainFile::Open(path, flags);
        ADD_FAILURE() << c.name << " was opened";
      } catch (const TNotPlainFile& e) {
        EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      }
    }
    EXPECT_THROW(WritePlainFileAtomically(path, "overwritten"), TNotPlainFile) << c.name;
    // Both link and hardlink lead to this content, so a write that followed either would show up
    // here.
    EXPECT_EQ(Read(At("victim")), "secret") << c.name;
  }
  // Absence is no error: a missing file, or even a missing folder, gives an empty result instead
  // of TNotPlainFile.
  EXPECT_FALSE(TPlainFile::Open(At("missing"), O_RDONLY));
  EXPECT_FALSE(ReadPlainFile(At("no-folder/missing"), 10));
  // Writing to the dangling link must not have created its target.
  EXPECT_EQ(fs::exists(At("nowhere")), false);
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

TEST_F(AtomicFile, PlainFilesAreReadWithALimitAndWrittenBackReadable) {
  WritePlainFileAtomically(At("f"), "0123456789");
  EXPECT_EQ(ReadPlainFile(At("f"), 10), "0123456789");
  // The limit is inclusive: ten bytes pass with 10 and throw with 9, rather than being cut short.
  EXPECT_THROW(ReadPlainFile(At("f"), 9), std::runtime_error);
  // A file made unreadable by its owner is readable again once written anew.
  chmod(At("f").c_str(), 0);
  WritePlainFileAtomically(At("f"), "new");
  // Unlike WriteFileAtomically, which kept 0600 on an existing file above, this write doesn't
  // carry over the old mode 0.
  EXPECT_EQ(Mode(At("f")), 0600u);
  EXPECT_EQ(Read(At("f")), "new");
}
