#pragma once

// The value sets that templates, layout and encoder share. Alignments, sizes and sections appear
// by their value names in template JSON; the code page by its code in `printers.codepage`.
#include "core/enums/EnumCodes.h"

#include <QString>

#include <array>

enum class ReceiptTextSize
{
    normal, // GS ! 0x00
    tall,   // 0x01, double height
    wide,   // 0x10, double width
    large   // 0x11, double width and height
};

enum class ReceiptAlign
{
    left,
    center,
    right
};

enum class ReceiptSection
{
    header,
    title,
    info,
    items,
    totals,
    payments,
    footer
};

template <> struct EnumInfo<ReceiptTextSize>
{
    static constexpr const char* typeName = "ReceiptTextSize";
    static constexpr std::array<EnumEntry<ReceiptTextSize>, 4> entries{{
        {ReceiptTextSize::normal, "normal", "normal"},
        {ReceiptTextSize::tall, "tall", "tall"},
        {ReceiptTextSize::wide, "wide", "wide"},
        {ReceiptTextSize::large, "large", "large"},
    }};
};

template <> struct EnumInfo<ReceiptAlign>
{
    static constexpr const char* typeName = "ReceiptAlign";
    static constexpr std::array<EnumEntry<ReceiptAlign>, 3> entries{{
        {ReceiptAlign::left, "left", "left"},
        {ReceiptAlign::center, "center", "center"},
        {ReceiptAlign::right, "right", "right"},
    }};
};

template <> struct EnumInfo<ReceiptSection>
{
    static constexpr const char* typeName = "ReceiptSection";
    static constexpr std::array<EnumEntry<ReceiptSection>, 7> entries{{
        {ReceiptSection::header, "header", "header"},
        {ReceiptSection::title, "title", "title"},
        {ReceiptSection::info, "info", "info"},
        {ReceiptSection::items, "items", "items"},
        {ReceiptSection::totals, "totals", "totals"},
        {ReceiptSection::payments, "payments", "payments"},
        {ReceiptSection::footer, "footer", "footer"},
    }};
};

// The GS ! argument of a size.
[[nodiscard]] constexpr quint8 escPosSize(ReceiptTextSize size)
{
    switch (size) {
    case ReceiptTextSize::normal:
        return 0x00;
    case ReceiptTextSize::tall:
        return 0x01;
    case ReceiptTextSize::wide:
        return 0x10;
    case ReceiptTextSize::large:
        return 0x11;
    }
    return 0x00;
}

// Characters per line are divided by it.
[[nodiscard]] constexpr int widthFactor(ReceiptTextSize size)
{
    return size == ReceiptTextSize::wide || size == ReceiptTextSize::large ? 2 : 1;
}

// The ESC a argument of an alignment.
[[nodiscard]] constexpr int alignIndex(ReceiptAlign align) { return static_cast<int>(align); }

enum class PaperWidth
{
    mm58,
    mm80
};

[[nodiscard]] constexpr int paperMillimetres(PaperWidth paper) { return paper == PaperWidth::mm58 ? 58 : 80; }
[[nodiscard]] constexpr int charsPerLine(PaperWidth paper) { return paper == PaperWidth::mm58 ? 32 : 48; }
[[nodiscard]] constexpr int dotWidth(PaperWidth paper) { return paper == PaperWidth::mm58 ? 384 : 576; }
// A printer whose paper is wider than 58 mm uses 80 mm paper, any other value 58 mm.
[[nodiscard]] constexpr PaperWidth paperWidthFor(qint64 millimetres)
{
    return millimetres > 58 ? PaperWidth::mm80 : PaperWidth::mm58;
}

enum class EscPosCodepage
{
    cp857,
    wpc1254,
    ascii
};

template <> struct EnumInfo<EscPosCodepage>
{
    static constexpr const char* typeName = "EscPosCodepage";
    static constexpr std::array<EnumEntry<EscPosCodepage>, 3> entries{{
        {EscPosCodepage::cp857, "cp857", "CP857"},
        {EscPosCodepage::wpc1254, "wpc1254", "WPC1254"},
        {EscPosCodepage::ascii, "ascii", "ASCII"},
    }};
};

// The ESC t argument of a code page.
[[nodiscard]] constexpr quint8 escPosTable(EscPosCodepage codepage)
{
    switch (codepage) {
    case EscPosCodepage::cp857:
        return 13;
    case EscPosCodepage::wpc1254:
        return 48;
    case EscPosCodepage::ascii:
        return 0;
    }
    return 0;
}

// The layout parameters of one printer.
struct PrintOptions
{
    PaperWidth paper = PaperWidth::mm80;
    EscPosCodepage codepage = EscPosCodepage::cp857;

    bool operator==(const PrintOptions&) const = default;
};
