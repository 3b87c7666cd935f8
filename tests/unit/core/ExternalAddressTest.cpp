#include "core/ExternalAddress.h"

#include <gtest/gtest.h>

struct SchemeCase {
    const char* address;
    bool allowed;
};

class ExternalAddressSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(ExternalAddressSchemes, PassOtherAppsAddressesAndRefuseWhatRunsOrReadsHere)
{
    const auto [address, allowed] = GetParam();
    EXPECT_EQ(ExternalAddress::allowed(QString::fromUtf8(address)), allowed) << address;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExternalAddressSchemes,
    ::testing::Values(
        // web, mail, phone, the stores' rating links and other apps' deep links
        SchemeCase{"https://example.com/a?b=c", true}, SchemeCase{"HTTP://EXAMPLE.COM/", true},
        SchemeCase{"mailto:team@example.com", true}, SchemeCase{"tel:+441234567", true},
        SchemeCase{"sms:+441234567", true}, SchemeCase{"market://details?id=com.tarvel.mobile.x", true},
        SchemeCase{"itms-apps://itunes.apple.com/app/id42", true}, SchemeCase{"fb://profile/33138223345", true},
        SchemeCase{"spotify:track:6rqhFgbbKwnb9MLmUQDhG6", true}, SchemeCase{"  https://example.com/  ", true},
        // scripts and local content
        SchemeCase{"javascript:alert(1)", false}, SchemeCase{"JavaScript:alert(1)", false},
        SchemeCase{" javascript:alert(1)", false}, SchemeCase{"vbscript:msgbox(1)", false},
        SchemeCase{"file:///etc/passwd", false}, SchemeCase{"FILE:///etc/passwd", false},
        SchemeCase{"data:text/html,<script>alert(1)</script>", false},
        SchemeCase{"blob:https://example.com/0d7a", false}, SchemeCase{"content://media/external/1", false},
        SchemeCase{"about:blank", false},
        // the app-call address itself, in any spelling
        SchemeCase{"http://appcall/eyJhY3Rpb24iOiJ0b2FzdCJ9", false}, SchemeCase{"HTTP://APPCALL/eyJ9", false},
        SchemeCase{"https://appcall/eyJ9", false}, SchemeCase{"https://x.example/?u=http://appcall/eyJ9", false},
        // file shares and remote shells
        SchemeCase{"smb://fileserver/share/x", false}, SchemeCase{"nfs://host/export", false},
        SchemeCase{"afp://host/vol", false}, SchemeCase{"ssh://user@host", false},
        SchemeCase{"sftp://host/file", false}, SchemeCase{"ftp://host/file", false},
        // not an address
        SchemeCase{"", false}, SchemeCase{"not an address", false}, SchemeCase{"/etc/passwd", false},
        SchemeCase{"//example.com/x", false}));
