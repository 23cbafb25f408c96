/*
 * Lists the reasons a ticket or floor operation can be refused and ties each to a name and a
 * stored text code. The enum is what code works with, while the EnumInfo specialization is the
 * table that generic enum helpers can read at compile time. A new reason has to be added to both.
 */
#pragma once

// The refusals of the ticket and floor operations with their stored codes (ticketErrors makes
// each with its texts).
#include "core/enums/EnumCodes.h"

#include <array>

// The numeric values follow the order of declaration and appear nowhere in the table's texts, so
// reordering the enumerators leaves the stored codes as they are. Renaming one means updating its
// table entry too.
enum class TicketRefusalCode
{
    ticketNotFound,
    ticketNotActive,
    itemNotFound,
    invalidQuantity,
    productNotFound,
    portionNotFound,
    modifierNotFound,
    invalidPrice,
    invalidDiscount,
    invalidVatRate,
    invalidGuestCount,
    invalidSelection,
    nothingToMove,
    correctionRange,
    itemAlreadySent,
    ticketHasPayments,
    paidAboveTotal,
    nameTooLong,
    noteTooLong,
    reasonTooLong,
    deliveryDetailsTooLong,
    sameTable,
    tableNotFound,
    sectionNotFound,
    customerNotFound,
    floorNameRequired,
    floorNameTooLong,
    duplicateSectionName,
    duplicateTableName,
    invalidSeats,
    bulkCountTooHigh,
    tableHasActiveTicket,
    sectionHasActiveTicket,
    ticketLocked,
};

// Specializing the template attaches the table to the enum without changing the enum itself. It
// must be visible wherever the codes are looked up, which is why it sits in the same header.
template <> struct EnumInfo<TicketRefusalCode>
{
    static constexpr const char* typeName = "TicketRefusalCode";
    // Each entry holds the enumerator, its name in code and its stored code. The stored code must
    // stay unchanged once written, or older rows no longer match. The size is given by hand: one
    // entry too many fails to compile, but one too few can leave an empty entry at the end
    // unnoticed, so change the count together with the list.
    static constexpr std::array<EnumEntry<TicketRefusalCode>, 34> entries{{
        {TicketRefusalCode::ticketNotFound, "ticketNotFound", "TICKET_NOT_FOUND"},
        {TicketRefusalCode::ticketNotActive, "ticketNotActive", "TICKET_NOT_ACTIVE"},
        {TicketRefusalCode::itemNotFound, "itemNotFound", "ITEM_NOT_FOUND"},
        {TicketRefusalCode::invalidQuantity, "invalidQuantity", "INVALID_QUANTITY"},
        {TicketRefusalCode::productNotFound, "productNotFound", "PRODUCT_NOT_FOUND"},
        {TicketRefusalCode::portionNotFound, "portionNotFound", "PORTION_NOT_FOUND"},
        {TicketRefusalCode::modifierNotFound, "modifierNotFound", "MODIFIER_NOT_FOUND"},
        {TicketRefusalCode::invalidPrice, "invalidPrice", "INVALID_PRICE"},
        {TicketRefusalCode::invalidDiscount, "invalidDiscount", "INVALID_DISCOUNT"},
        {TicketRefusalCode::invalidVatRate, "invalidVatRate", "INVALID_VAT_RATE"},
        {TicketRefusalCode::invalidGuestCount, "invalidGuestCount", "INVALID_GUEST_COUNT"},
        {TicketRefusalCode::invalidSelection, "invalidSelection", "INVALID_SELECTION"},
        {TicketRefusalCode::nothingToMove, "nothingToMove", "NOTHING_TO_MOVE"},
        {TicketRefusalCode::correctionRange, "correctionRange", "CORRECTION_RANGE"},
        {TicketRefusalCode::itemAlreadySent, "itemAlreadySent", "ITEM_ALREADY_SENT"},
        {TicketRefusalCode::ticketHasPayments, "ticketHasPayments", "TICKET_HAS_PAYMENTS"},
        {TicketRefusalCode::paidAboveTotal, "paidAboveTotal", "PAID_ABOVE_TOTAL"},
        {TicketRefusalCode::nameTooLong, "nameTooLong", "NAME_TOO_LONG"},
        {TicketRefusalCode::noteTooLong, "noteTooLong", "NOTE_TOO_LONG"},
        {TicketRefusalCode::reasonTooLong, "reasonTooLong", "REASON_TOO_LONG"},
        {TicketRefusalCode::deliveryDetailsTooLong, "deliveryDetailsTooLong", "DELIVERY_DETAILS_TOO_LONG"},
        {TicketRefusalCode::sameTable, "sameTable", "SAME_TABLE"},
        {TicketRefusalCode::tableNotFound, "tableNotFound", "TABLE_NOT_FOUND"},
        {TicketRefusalCode::sectionNotFound, "sectionNotFound", "SECTION_NOT_FOUND"},
        {TicketRefusalCode::customerNotFound, "customerNotFound", "CUSTOMER_NOT_FOUND"},
        {TicketRefusalCode::floorNameRequired, "floorNameRequired", "FLOOR_NAME_REQUIRED"},
        {TicketRefusalCode::floorNameTooLong, "floorNameTooLong", "FLOOR_NAME_TOO_LONG"},
        {TicketRefusalCode::duplicateSectionName, "duplicateSectionName", "DUPLICATE_SECTION_NAME"},
        {TicketRefusalCode::duplicateTableName, "duplicateTableName", "DUPLICATE_TABLE_NAME"},
        {TicketRefusalCode::invalidSeats, "invalidSeats", "INVALID_SEATS"},
        {TicketRefusalCode::bulkCountTooHigh, "bulkCountTooHigh", "BULK_COUNT_TOO_HIGH"},
        {TicketRefusalCode::tableHasActiveTicket, "tableHasActiveTicket", "TABLE_HAS_ACTIVE_TICKET"},
        {TicketRefusalCode::sectionHasActiveTicket, "sectionHasActiveTicket", "SECTION_HAS_ACTIVE_TICKET"},
        {TicketRefusalCode::ticketLocked, "ticketLocked", "TICKET_LOCKED"},
    }};
};
