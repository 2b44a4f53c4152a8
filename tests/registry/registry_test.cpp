// The registry: values set by the host, read through the device's key functions.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"

namespace {

TEST(Registry, OpenQueryCloseFollowTheDevice) {
    // Set through the host helper under one spelling, then opened below with other letter cases
    // and in two steps.
    ASSERT_TRUE(registry::SetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test\\Item", u"Path", u"\\a\\b.dll"));
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\test", 0, KEY_READ, &parent), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(parent, u"ITEM", 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD size = 0;
    DWORD type = REG_NONE;
    // With no buffer, the query reports the type and the size in bytes: nine units of two bytes
    // each.
    ASSERT_EQ(RegQueryValueExW(key, u"path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 18u);  // 8 units and the terminator
    WCHAR small[4] = {u'z', u'z', u'z', u'z'};
    size = sizeof(small);
    // Eight bytes is too small: the call fails with ERROR_MORE_DATA, sets size to the 18 bytes
    // needed and leaves the buffer untouched.
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(small[0], u'z');
    WCHAR buffer[16] = {};
    size = sizeof(buffer);
    ASSERT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buffer), u"\\a\\b.dll");
    EXPECT_EQ(RegQueryValueExW(key, u"Other", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    // A key deleted while open finds nothing; closed handles are refused.
    registry::DeleteKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test");
    // The open handle outlives its key, but queries through it find nothing.
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    // Closing the same handle a second time is refused.
    EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test\\Item", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // An empty key path cannot be set.
    EXPECT_FALSE(registry::SetString(HKEY_LOCAL_MACHINE, u"", u"x", u"y"));
}

}  // namespace
