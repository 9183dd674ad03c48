/*
 * Tests the file layer: ReadFileBytes, WriteFileBytesAtomically, ExtendedLengthPath and the
 * Win32Platform read and write wrappers. Each test gets a folder of its own. Files() lists that
 * folder, so a test can assert that a write left no temporary file. TearDown clears attributes
 * before deleting. The failure tests check that the target keeps its old bytes and that the reason
 * is the SystemErrorText of the specific Windows error. Further cases cover long paths, symbolic
 * links, files held open by another handle and the 2 GiB limit.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editor/platform/file_io.h"
#include "win32/handles.h"
#include "win32/system_error.h"
#include "win32/wide_text.h"
#include "editor/platform/win32_platform.h"
#include "tests/win32/file_links.h"

namespace vantrel {
namespace {

// A fresh folder with a Chinese name under the temporary folder, removed with its files.
class FileIoTest : public ::testing::Test {
 protected:
  // Process id, tick count and test name together keep each test's folder apart within one run and
  // across runs.
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Wine numbers processes afresh with each server, so the tick count keeps a folder left by
    // an earlier, failed run from being taken again.
    folder_ = std::wstring(temp) + L"\u6D4B\u8BD5-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(GetTickCount64()) + L"-" + Utf8ToWide(info->name()) + L"\\";
    // If the folder already exists, the test stops here rather than reusing old files.
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }

  void TearDown() override {
    for (const std::wstring& name : Files()) {
      const std::wstring path = folder_ + name;
      // DeleteFileW refuses read-only files, such as the one left by the read-only test, so
      // attributes are reset first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
    // RemoveDirectoryW removes only an empty folder, so a test that makes subfolders must remove
    // them itself.
    RemoveDirectoryW(folder_.c_str());
  }

  // Lists only the top level, without "." and ".."; it returns an empty list if the search fails,
  // and the order is the one the search gives, hence the sort in the link test.
  std::vector<std::wstring> Files() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder_ + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      return names;
    }
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") {
        names.push_back(name);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  // EXPECT rather than ASSERT, so a failed read is recorded and the test goes on with whatever
  // bytes came back.
  Bytes Read(const std::wstring& path) {
    Bytes bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes).ok);
    return bytes;
  }

  // The seed fixes the content, so a failing size reproduces.
  static Bytes RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (auto& b : bytes) {
      b = static_cast<std::uint8_t>(byte(random));
    }
    return bytes;
  }

  std::wstring folder_;
  const std::wstring target_ = L"\u6587\u672C\u6587\u4EF6.txt";  // 文本文件.txt
  // A zero byte and 0xFF make the comparisons cover bytes outside plain text.
  Bytes old_{'o', 'l', 'd', 0x00, 0xFF};
};

TEST_F(FileIoTest, WriteThenReadRoundTripsArbitraryBytes) {
  Win32Platform platform(nullptr, nullptr);
  const std::string path = WideToUtf8(folder_ + target_);
  // Sizes step just past 64 KiB and 1 MiB, then shrink to 5 and 0, so a write over a longer file
  // must leave no tail behind.
  for (const std::size_t size : {0u, 1u, 255u, 65539u, (1u << 20) + 7u, 5u, 0u}) {
    const Bytes bytes = RandomBytes(size, static_cast<unsigned>(size));
    const IoStatus written = platform.WriteWholeFile(path, bytes);
    ASSERT_TRUE(written.ok) << written.reason;
    // The buffer starts non-empty, so the read must replace its contents rather than append to
    // them.
    Bytes back{1, 2, 3};
    const IoStatus read = platform.ReadWholeFile(path, back);
    ASSERT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(back, bytes) << "size " << size;
  }
  EXPECT_EQ(Files(), std::vector<std::wstring>{target_});  // no temporary file left
}

TEST_F(FileIoTest, ReplacingKeepsTheOldAttributes) {
  const std::wstring path = folder_ + target_;
  ASSERT_TRUE(WriteFileBytesAtomically(path, old_).ok);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const IoStatus status = WriteFileBytesAtomically(path, Bytes{'n', 'e', 'w'});
  ASSERT_TRUE(status.ok) << status.reason;
  EXPECT_EQ(Read(path), (Bytes{'n', 'e', 'w'}));
  EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileIoTest, ReadOnlyTargetIsRefusedAndKept) {
  const std::wstring path = folder_ + target_;
  ASSERT_TRUE(WriteFileBytesAtomically(path, old_).ok);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const IoStatus status = WriteFileBytesAtomically(path, RandomBytes(100, 1));
  EXPECT_FALSE(status.ok);
  EXPECT_FALSE(status.reason.empty());
  EXPECT_EQ(Read(path), old_);
  EXPECT_EQ(Files(), std::vector<std::wstring>{target_});
}

TEST_F(FileIoTest, TargetHeldOpenByAnotherProgramIsKept) {
  const std::wstring path = folder_ + target_;
  ASSERT_TRUE(WriteFileBytesAtomically(path, old_).ok);
  {
    // Share mode 0 denies every other open, so the replacement can neither open nor swap the file.
    UniqueHandle holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.valid());
    const IoStatus status = WriteFileBytesAtomically(path, RandomBytes(100, 2));
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.reason.empty());
  }
  EXPECT_EQ(Read(path), old_);
  EXPECT_EQ(Files(), std::vector<std::wstring>{target_});
}

TEST_F(FileIoTest, WriteIntoMissingFolderFailsWithTheSystemReason) {
  // The subfolder does not exist, and Files() being empty afterwards shows that no temporary file
  // was made in the parent either.
  const std::wstring path = folder_ + L"\u65E0\\" + target_;  // 无\文本文件.txt
  const IoStatus status = WriteFileBytesAtomically(path, old_);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.reason, SystemErrorText(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(Files().empty());
}

TEST_F(FileIoTest, FailedReadsGiveTheSystemReason) {
  const std::wstring path = folder_ + target_;
  ASSERT_TRUE(WriteFileBytesAtomically(path, old_).ok);
  {
    // An exclusive handle makes the read fail with a sharing violation, and the output must be
    // cleared from its initial {1}.
    UniqueHandle handle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(handle.valid());
    Bytes out{1};
    const IoStatus status = ReadFileBytes(path, out);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, SystemErrorText(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(out.empty());
  }
  Bytes out{1};
  const IoStatus missing = ReadFileBytes(folder_ + L"missing.txt", out);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.reason, SystemErrorText(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(out.empty());
  // The two reasons must differ, so matching them is not a coincidence of one generic message.
  EXPECT_NE(missing.reason, SystemErrorText(ERROR_SHARING_VIOLATION));
}

// A file another program holds open for writing, as a log that is being written, opens like
// in other editors, as long as that program lets others read it.
TEST_F(FileIoTest, OpensAFileAnotherProgramIsWriting) {
  const std::wstring path = folder_ + target_;
  ASSERT_TRUE(WriteFileBytesAtomically(path, old_).ok);
  // Each writer lets others read; the read succeeds only if the reader also allows writing, since
  // a handle with write access is already open.
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE},
                            DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    UniqueHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.valid()) << share;
    Bytes out;
    const IoStatus status = ReadFileBytes(path, out);
    EXPECT_TRUE(status.ok) << share << ": " << status.reason;
    EXPECT_EQ(out, old_) << share;
  }
}

TEST(ExtendedLengthPathTest, MakesAbsoluteBackslashedPathsOfTheLongForm) {
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  // A relative path is resolved against the current folder, which ends in a backslash only at a
  // drive root.
  const std::wstring here(current);
  const struct {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {L"C:\\docs\\note.txt", L"\\\\?\\C:\\docs\\note.txt"},
      {L"C:/docs/./old/../note.txt", L"\\\\?\\C:\\docs\\note.txt"},
      {L"\\\\server\\share\\note.txt", L"\\\\?\\UNC\\server\\share\\note.txt"},
      {L"\\\\?\\C:\\kept\\..\\as is.txt", L"\\\\?\\C:\\kept\\..\\as is.txt"},
      {L"note.txt", L"\\\\?\\" + here + (here.ends_with(L'\\') ? L"" : L"\\") + L"note.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(c.path), c.expected) << WideToUtf8(c.path);
  }
}

// The file dialogs return paths of up to 259 characters and more; each saves (over an existing
// file too) and opens, and no temporary file is left.
TEST_F(FileIoTest, PathsOfMaxPathAndBeyondSaveAndOpen) {
  const std::wstring folder = folder_ + std::wstring(150, L'd');
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // 259 fits a plain path with its terminator; 260 and 300 go past MAX_PATH.
  for (const std::size_t length : {259u, 260u, 300u}) {
    const std::wstring path =
        folder + L"\\" + std::wstring(length - folder.size() - 5, L'n') + L".txt";
    ASSERT_EQ(path.size(), length);
    // The second write replaces the file the first one made.
    for (const Bytes& bytes : {old_, RandomBytes(5000, 3)}) {
      const IoStatus written = WriteFileBytesAtomically(path, bytes);
      ASSERT_TRUE(written.ok) << length << ": " << written.reason;
      Bytes back;
      const IoStatus read = ReadFileBytes(path, back);
      ASSERT_TRUE(read.ok) << length << ": " << read.reason;
      EXPECT_EQ(back, bytes) << length;
    }
    const std::wstring extended = ExtendedLengthPath(path);
    WIN32_FIND_DATAW found{};
    // The listing and the deletion use the extended-length form so they reach paths past MAX_PATH.
    const HANDLE search = FindFirstFileW((ExtendedLengthPath(folder) + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
      if (found.cFileName[0] != L'.') {
        names.push_back(found.cFileName);
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Exactly the one file, so no temporary file is left beside it.
    EXPECT_EQ(names, std::vector<std::wstring>{path.substr(folder.size() + 1)}) << length;
    EXPECT_TRUE(DeleteFileW(extended.c_str()));
  }
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

// Saving to a symbolic link writes the file it points to and keeps the link.
TEST_F(FileIoTest, SaveThroughALinkWritesItsTargetAndKeepsTheLink) {
  const std::wstring target = folder_ + target_;
  const std::wstring link = folder_ + L"link.txt";
  ASSERT_TRUE(WriteFileBytesAtomically(target, old_).ok);
  ASSERT_TRUE(test::MakeFileLink(link, target)) << "cannot make a symbolic link here";

  const Bytes bytes = RandomBytes(3000, 4);
  const IoStatus status = WriteFileBytesAtomically(link, bytes);
  ASSERT_TRUE(status.ok) << status.reason;
  EXPECT_EQ(Read(target), bytes);
  EXPECT_EQ(Read(link), bytes);
  // Both final paths match only while the link still points at the target rather than having
  // become a plain file.
  EXPECT_EQ(test::FinalPath(link), test::FinalPath(target)) << "the link was replaced";
  std::vector<std::wstring> files = Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::wstring>{L"link.txt", target_}));
}

TEST_F(FileIoTest, EmptyFileReadsAsEmpty) {
  const std::wstring path = folder_ + target_;
  ASSERT_TRUE(WriteFileBytesAtomically(path, Bytes{}).ok);
  // The buffer starts non-empty, so an empty file must clear it.
  Bytes out{1, 2};
  EXPECT_TRUE(ReadFileBytes(path, out).ok);
  EXPECT_TRUE(out.empty());
}

TEST_F(FileIoTest, FilesOfTwoGibibytesAreRefused) {
  const std::wstring path = folder_ + L"big.txt";
  {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
    LARGE_INTEGER size{};
    // 0x80000000 is 2^31 bytes, exactly 2 GiB, the size that must be refused.
    size.QuadPart = 0x80000000LL;  // sparse: costs no disk space
    ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.get()));
  }
  Bytes out;
  const IoStatus status = ReadFileBytes(path, out);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.reason.find("2 GB"), std::string::npos) << status.reason;
  // A refused read leaves the output empty.
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vantrel
