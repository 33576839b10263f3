#pragma once

// The web addresses the program opens. The hosts and the donation e-mail
// address themselves live in web_addresses.h, shared with the resources.

#include <cstddef>

constexpr size_t kAddressSize = 520;

// The maker's home page: scheme and host only.
void BuildHomePageAddress(char (&address)[kAddressSize]);
// The program's page on the maker's site.
void BuildSoftwarePageAddress(char (&address)[kAddressSize]);
// The software page, a backslash, then the version query with the product
// title as it stands (its blank included): the maker's checker reads it so.
void BuildUpdateCheckAddress(char (&address)[kAddressSize]);
// The payment service's donation form for the maker's e-mail address.
void BuildDonationAddress(char (&address)[kAddressSize]);
