#pragma once

// The back office's refusals (sign-in, approvals, staff and roles, the menu, currencies) with
// their stored codes.
#include "core/enums/EnumCodes.h"
#include "core/errors/RefusalCode.h"

#include <array>

enum class BackofficeRefusal
{
    required, // a required field left blank
    tooLong,
    pinFormat, // not 4 to 6 digits
    priceRange,
    vatRange,
    rateInvalid, // an exchange rate that is not a positive number
    wrongPin,
    lockedOut,     // too many wrong PINs
    ambiguousPin,  // a PIN that more than one member holds
    notAuthorized, // the approver lacks the permission
    notAllowed,    // the signed-in member may not do this
    duplicatePin,
    lastAdmin,   // the last member who manages staff
    roleDeleted, // deleted on another device meanwhile
    systemRole,  // a built-in role is not deleted
    roleInUse,
    rowDeleted, // the edited row was deleted on another device
    categoryDeleted,
    categoryHasProducts,
    duplicateBarcode,
    selectionNegative, // a modifier group's limits below zero
    selectionRange,    // a minimum above the maximum
};

template <> struct EnumInfo<BackofficeRefusal>
{
    static constexpr const char* typeName = "BackofficeRefusal";
    static constexpr std::array<EnumEntry<BackofficeRefusal>, 22> entries{{
        {BackofficeRefusal::required, "required", "REQUIRED"},
        {BackofficeRefusal::tooLong, "tooLong", "TOO_LONG"},
        {BackofficeRefusal::pinFormat, "pinFormat", "PIN_FORMAT"},
        {BackofficeRefusal::priceRange, "priceRange", "PRICE_RANGE"},
        {BackofficeRefusal::vatRange, "vatRange", "VAT_RANGE"},
        {BackofficeRefusal::rateInvalid, "rateInvalid", "RATE_INVALID"},
        {BackofficeRefusal::wrongPin, "wrongPin", "WRONG_PIN"},
        {BackofficeRefusal::lockedOut, "lockedOut", "LOCKED_OUT"},
        {BackofficeRefusal::ambiguousPin, "ambiguousPin", "AMBIGUOUS_PIN"},
        {BackofficeRefusal::notAuthorized, "notAuthorized", "NOT_AUTHORIZED"},
        {BackofficeRefusal::notAllowed, "notAllowed", "NOT_ALLOWED"},
        {BackofficeRefusal::duplicatePin, "duplicatePin", "DUPLICATE_PIN"},
        {BackofficeRefusal::lastAdmin, "lastAdmin", "LAST_ADMIN"},
        {BackofficeRefusal::roleDeleted, "roleDeleted", "ROLE_DELETED"},
        {BackofficeRefusal::systemRole, "systemRole", "SYSTEM_ROLE"},
        {BackofficeRefusal::roleInUse, "roleInUse", "ROLE_IN_USE"},
        {BackofficeRefusal::rowDeleted, "rowDeleted", "ROW_DELETED"},
        {BackofficeRefusal::categoryDeleted, "categoryDeleted", "CATEGORY_DELETED"},
        {BackofficeRefusal::categoryHasProducts, "categoryHasProducts", "CATEGORY_HAS_PRODUCTS"},
        {BackofficeRefusal::duplicateBarcode, "duplicateBarcode", "DUPLICATE_BARCODE"},
        {BackofficeRefusal::selectionNegative, "selectionNegative", "SELECTION_NEGATIVE"},
        {BackofficeRefusal::selectionRange, "selectionRange", "SELECTION_RANGE"},
    }};
};
