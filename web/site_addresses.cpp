#include "web/site_addresses.h"

#include "base/product.h"
#include "base/text_builder.h"
#include "web/web_addresses.h"

namespace {

constexpr char kHomePageAddress[] = "http://" DEVORA_MAKER_HOST;
constexpr char kSoftwarePagePath[] = "/software/Velloran_DEVORA";
constexpr char kUpdateCheckQuery[] = "version_checker.pl?version=";
constexpr char kDonationForm[] = "https://" DEVORA_PAYMENT_HOST "/cgi-bin/webscr";

struct QueryPair {
    const char* key;
    const char* value;
};

// The payment service reads these keys; their order is kept as the maker
// has always sent them.
constexpr QueryPair kDonationQuery[] = {
    {"cmd", "_xclick"}, {"business", DEVORA_DONATION_EMAIL},
    {"no_note", "1"},   {"currency_code", "GBP"},
    {"tax", "0"},       {"bn", "PP-DonationsBF"},
};
static_assert(sizeof(kDonationQuery) / sizeof(kDonationQuery[0]) == 6,
              "the donation form takes six keys");

// The fixed pieces are known at compile time; make sure the longest address
// fits its buffer with room to spare.
static_assert(sizeof(kHomePageAddress) + sizeof(kSoftwarePagePath) + 1 + sizeof(kUpdateCheckQuery) +
                      sizeof(kProductTitle) <=
                  kAddressSize,
              "the update-check address must fit its buffer");
// The keys, the other values and the joints take 74 bytes.
static_assert(sizeof(kDonationForm) + sizeof(DEVORA_DONATION_EMAIL) + 74 <= kAddressSize,
              "the donation address must fit its buffer");

}  // namespace

void BuildHomePageAddress(char (&address)[kAddressSize]) {
    TextBuilder text(address, sizeof(address));
    text.Append(kHomePageAddress);
    text.Finish();
}

void BuildSoftwarePageAddress(char (&address)[kAddressSize]) {
    TextBuilder text(address, sizeof(address));
    text.Append(kHomePageAddress);
    text.Append(kSoftwarePagePath);
    text.Finish();
}

void BuildUpdateCheckAddress(char (&address)[kAddressSize]) {
    TextBuilder text(address, sizeof(address));
    text.Append(kHomePageAddress);
    text.Append(kSoftwarePagePath);
    // A backslash, not a slash: every released version has asked the checker
    // so, and browsers read it as a slash anyway.
    text.Append("\\");
    text.Append(kUpdateCheckQuery);
    text.Append(kProductTitle);
    text.Finish();
}

void BuildDonationAddress(char (&address)[kAddressSize]) {
    TextBuilder text(address, sizeof(address));
    text.Append(kDonationForm);
    char separator = '?';
    for (const QueryPair& pair : kDonationQuery) {
        const char joint[2] = {separator, '\0'};
        text.Append(joint);
        text.Append(pair.key);
        text.Append("=");
        text.Append(pair.value);
        separator = '&';
    }
    text.Finish();
}
