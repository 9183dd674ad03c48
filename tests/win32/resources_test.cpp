#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/resources/resource_ids.h"
#include "tests/win32/main_window_fixture.h"

// The icon, version information and manifest the program carries.
namespace vantrel {
namespace {

using namespace test;

// The icon group in the program's resources: each image's size and colour depth.
std::set<std::pair<int, int>> IconGroupImages() {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VANTREL_ICON_ID), RT_GROUP_ICON);
  if (found == nullptr) {
    return {};
  }
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  const DWORD size = SizeofResource(module, found);
  std::set<std::pair<int, int>> images;
  const int count = data[4] | data[5] << 8;
  for (int i = 0; i < count && 6u + 14u * static_cast<unsigned>(i + 1) <= size; ++i) {
    const std::uint8_t* entry = data + 6 + 14 * i;  // GRPICONDIRENTRY
    const int width = entry[0] == 0 ? 256 : entry[0];
    const int bits = entry[6] | entry[7] << 8;
    images.insert({width, bits});
  }
  return images;
}

SIZE IconSize(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) {
    return {};
  }
  BITMAP bitmap{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor != nullptr) {
    DeleteObject(info.hbmColor);
  }
  DeleteObject(info.hbmMask);
  return {bitmap.bmWidth, info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

TEST_F(MainWindowTest, CarriesItsOwnIconAsBigAndSmallIcon) {
  const std::set<std::pair<int, int>> expected = {{32, 4}, {32, 8}, {32, 32},
                                                  {16, 4}, {16, 8}, {16, 32}};
  EXPECT_EQ(IconGroupImages(), expected);

  const auto big = reinterpret_cast<HICON>(SendMessageW(main_, WM_GETICON, ICON_BIG, 0));
  const auto small = reinterpret_cast<HICON>(SendMessageW(main_, WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(IconSize(big).cx, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(IconSize(big).cy, GetSystemMetrics(SM_CYICON));
  EXPECT_EQ(IconSize(small).cx, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(IconSize(small).cy, GetSystemMetrics(SM_CYSMICON));
}

std::string ResourceText(LPCWSTR name, LPCWSTR type) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) {
    return {};
  }
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return {data, SizeofResource(module, found)};
}

std::wstring VersionString(const std::vector<std::uint8_t>& block, const wchar_t* name) {
  const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) {
    return {};
  }
  return static_cast<const wchar_t*>(value);
}

TEST(ResourcesTest, VersionInformationAndManifestAreEmbedded) {
  const std::string version = ResourceText(MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  ASSERT_FALSE(version.empty());
  const std::vector<std::uint8_t> block(version.begin(), version.end());
  EXPECT_EQ(VersionString(block, L"ProductName"), W("Vantrel加密记事本"));
  EXPECT_EQ(VersionString(block, L"FileDescription"), W("Vantrel加密记事本1.0"));
  EXPECT_EQ(VersionString(block, L"CompanyName"), W("Vantrel工作室"));
  EXPECT_EQ(VersionString(block, L"FileVersion"), L"1.0.0.0");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);

  const std::string manifest = ResourceText(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  for (const char* os : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a",     // 7
                         "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",     // 8
                         "1f676c76-80e1-4239-95bb-83d0f6d0da78",     // 8.1
                         "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {  // 10 and 11
    EXPECT_NE(manifest.find(os), std::string::npos) << os;
  }
}

// The program is DPI-unaware with GDI scaling, so that the system scales the whole window at
// high DPI, and takes long paths.
TEST(ResourcesTest, ManifestAsksForScalingAndLongPaths) {
  const std::string manifest = ResourceText(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos) << "no DPI awareness of any kind";
  EXPECT_NE(manifest.find("<gdiScaling xmlns=\"http://schemas.microsoft.com/SMI/2017/"
                          "WindowsSettings\">true</gdiScaling>"),
            std::string::npos);
  EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                          "WindowsSettings\">true</longPathAware>"),
            std::string::npos);

  // Wine 8 reads none of these settings (it reports every program as DPI-aware, manifest or
  // not), so their effect shows only on Windows.
}

}  // namespace
}  // namespace vantrel
