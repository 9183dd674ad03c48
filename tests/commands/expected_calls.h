#pragma once

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

// The recorded calls (see fake_platform.h) that the command tests expect, with the texts the
// user must see byte for byte.
namespace vantrel::test {

using CallMatcher = ::testing::Matcher<std::string>;
using Calls = std::vector<CallMatcher>;

inline const std::string kSaveQuestion = "message YesNoCancel 信息： 文件内容已被修改，是否保存？";
inline const std::string kEncryptPassword = "password 输入加密密码 请输入加密密码：";
inline const std::string kConfirmPassword = "password 确认加密密码 请再次输入加密密码：";
inline const std::string kDecryptPassword = "password 输入解密密码 请输入解密密码：";
inline const std::string kPasswordMismatch =
    "message OK+warning 信息： 两次输入的密码不一致。当前内容没有改变。";

// An error box under the default title that names the file and gives the system's reason.
inline CallMatcher FileError(const std::string& verb,
                             const std::string& path,
                             const std::string& reason) {
  using ::testing::HasSubstr;
  return ::testing::AllOf(::testing::StartsWith("message OK+error 信息： "), HasSubstr(verb),
                          HasSubstr(path), HasSubstr(reason));
}

// The OK/Cancel warning that characters GBK cannot hold become "?", with their count.
inline CallMatcher LossyWarning(int count) {
  using ::testing::HasSubstr;
  return ::testing::AllOf(::testing::StartsWith("message OKCancel+warning 信息： "),
                          HasSubstr(" " + std::to_string(count) + " "), HasSubstr("“?”"));
}

inline CallMatcher PasswordRefused() {
  using ::testing::HasSubstr;
  return ::testing::AllOf(::testing::StartsWith("message OK+warning 信息： "), HasSubstr("密码"),
                          HasSubstr("GBK"));
}

inline CallMatcher DecryptFailed() {
  using ::testing::HasSubstr;
  return ::testing::AllOf(::testing::StartsWith("message OK+warning 信息： "),
                          HasSubstr("密码错误"), HasSubstr("不是加密"));
}

inline const std::string kIncompleteSealedText =
    "message OK+warning 信息： "
    "当前内容不是完整的密文：它的长度不是 8 的倍数，可能在复制、粘贴或换行时被改动过。";
inline const std::string kEmptyPasswordQuestion =
    "message YesNo+warning 信息： "
    "没有设置有效的密码：这样加密后，任何人不用密码就能解密。是否仍要加密？";
// The question before plain text replaces the sealed file `name`.
inline std::string OverwriteSealedQuestion(const std::string& name) {
  return "message YesNo+warning 信息： “" + name +
         "”中保存的是加密后的密文。用当前的明文覆盖它，拿到这个文件的人都能读到内容。是否仍要覆盖"
         "？";
}

inline const std::string kOutOfMemory =
    "message OK+error 信息： 内存不足，无法完成这项操作。\n\n当前内容没有改变。";

// Cases print as their name in test output.
template <typename Case>
requires requires(const Case& c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Names each case of a table after its `name` field.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

}  // namespace vantrel::test
