// The addresses the web commands and the Donate dialog open.
#include "web/site_addresses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/web/expected_web.h"

namespace {

TEST(SiteAddresses, AreBuiltFromTheMakerAndPaymentHosts) {
    struct Case {
        const char* name;
        // The builder takes a reference to an array of exactly kAddressSize, so only builders with
        // that exact signature fit the table.
        void (*build)(char (&)[kAddressSize]);
        const char* expected;
    };
    const Case cases[] = {
        {"home page", BuildHomePageAddress, kExpectedHomePage},
        {"software page", BuildSoftwarePageAddress, kExpectedSoftwarePage},
        {"update check", BuildUpdateCheckAddress, kExpectedUpdateCheck},
        {"donation", BuildDonationAddress, kExpectedDonation},
    };
    for (const Case& c : cases) {
        char address[kAddressSize];
        // The array is prefilled with 'x' so that a missing terminator or a short write fails
        // STREQ.
        memset(address, 'x', sizeof(address));
        c.build(address);
        EXPECT_STREQ(address, c.expected) << c.name;
    }
}

TEST(SiteAddresses, UpdateCheckSendsTheProductTitleAsItStands) {
    char address[kAddressSize];
    BuildUpdateCheckAddress(address);
    const std::string text = address;
    // The path has a backslash before the script, and the title, space and all, is sent unencoded.
    EXPECT_NE(text.find("/software/Velloran_DEVORA\\version_checker.pl?"), std::string::npos);
    EXPECT_EQ(text.substr(text.find('?')), "?version=Velloran_DEVORA v1.0.2.7");
}

TEST(SiteAddresses, DonationQueryHasSixKeysInOrder) {
    char address[kAddressSize];
    BuildDonationAddress(address);
    const std::string text = address;
    ASSERT_EQ(text.find("https://" DEVORA_PAYMENT_HOST "/cgi-bin/webscr?"), 0u) << text;
    std::vector<std::string> pairs;
    // Each '&' ends one pair. When find gives npos, substr takes the rest, so "a=1&b=2" splits
    // into "a=1" and "b=2".
    size_t start = text.find('?') + 1;
    for (;;) {
        size_t end = text.find('&', start);
        pairs.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    const std::vector<std::string> expected = {
        "cmd=_xclick", "business=" DEVORA_DONATION_EMAIL,
        "no_note=1",   "currency_code=GBP",
        "tax=0",       "bn=PP-DonationsBF",
    };
    // The six pairs must match in both count and order.
    EXPECT_EQ(pairs, expected);
}

}  // namespace
