#pragma once

// What a checkout hands back to whoever opened it.
struct CheckoutResult
{
    // Nothing remained due after the last payment taken.
    bool fullyPaid = false;
    // At least one payment was recorded while the checkout was open.
    bool anyPaid = false;

    friend bool operator==(const CheckoutResult&, const CheckoutResult&) = default;
};
