// The maker's and the payment service's addresses. Plain macros, because the
// resource script names the donation e-mail address too.
#pragma once

#define DEVORA_MAKER_HOST "www.ostrevin.example"
#define DEVORA_PAYMENT_HOST "www.paypal.com"
#define DEVORA_DONATION_EMAIL "donations@ostrevin.example"
