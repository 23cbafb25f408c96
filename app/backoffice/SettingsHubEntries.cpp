/*
 * Builds the fixed list of settings tiles and works out which of them a session may see and how
 * wide they are drawn. The list is created once and shared by reference; the visibility filter
 * walks it in order and copies out the entries whose permission the session holds, so the visible
 * tiles keep the same relative order. The two layout functions are plain arithmetic on the
 * available width, and the tile width builds on the column count, so the two cannot disagree.
 */
#include "backoffice/SettingsHubEntries.h"

#include <algorithm>

namespace {

// Converts the literals with fromUtf8 because the Turkish texts and the arrow in the print route
// subtitles are not ASCII. The values fill the struct by position, so their order must match the
// field order in the header.
SettingsHubEntry entry(const char* key,
                       const char* titleTr,
                       const char* titleEn,
                       const char* subtitleTr,
                       const char* subtitleEn,
                       const char* route,
                       std::optional<Permission> permission)
{
    return {QString::fromUtf8(key),
            QString::fromUtf8(titleTr),
            QString::fromUtf8(titleEn),
            QString::fromUtf8(subtitleTr),
            QString::fromUtf8(subtitleEn),
            QString::fromUtf8(route),
            permission};
}

} // namespace

const QList<SettingsHubEntry>& settingsHubEntries()
{
    using P = Permission;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const QList<SettingsHubEntry> entries = {
        entry("categories", "Kategoriler", "Categories", "Menü grupları, renk ve KDV",
              "Menu groups, colour and VAT", "/settings/categories", P::adminMenu),
        entry("products", "Ürünler", "Products", "Fiyat, porsiyon ve seçenekler",
              "Price, portions and options", "/settings/products", P::adminMenu),
        entry("modifiers", "Seçenek Grupları", "Modifier Groups", "Ekstralar, çıkarılacaklar, pişme derecesi",
              "Extras, removals, doneness", "/settings/modifiers", P::adminMenu),
        entry("tables", "Bölüm ve Masalar", "Sections & Tables", "Salon yerleşimi", "Floor layout",
              "/settings/tables", P::adminTables),
        entry("users", "Personel", "Staff", "Kullanıcılar, roller ve PIN", "Users, roles and PINs",
              "/settings/users", P::adminUsers),
        entry("roles", "Roller ve Yetkiler", "Roles & Permissions", "Rol bazlı yetki matrisi",
              "Role-based permission matrix", "/settings/roles", P::adminUsers),
        entry("printers", "Yazıcılar", "Printers", "Bağlantı, kağıt, karakter tablosu",
              "Connection, paper, code page", "/settings/printers", P::adminPrinters),
        entry("print-routes", "Yazdırma Rotaları", "Print Routes", "Kategori → yazıcı yönlendirme",
              "Category → printer routing", "/settings/print-routes", P::adminPrinters),
        entry("receipt-design", "Fiş tasarımı", "Receipt design",
              "Mutfak, adisyon ve tahsilat fişinin görünümü", "Look of kitchen tickets, bills and receipts",
              "/settings/receipt-design", P::adminPrinters),
        entry("currency", "Para birimi ve kurlar", "Currency & rates",
              "Mağaza para birimi, dövizle ödeme, TCMB kurları",
              "Store currency, foreign cash, central bank rates", "/settings/currency", P::adminSettings),
        entry("integrations", "Online sipariş entegrasyonları", "Online order integrations",
              "XYemek, FeedMe, Yemeksepeti bağlantıları", "XYemek, FeedMe, Yemeksepeti connections",
              "/settings/integrations", P::adminSettings),
        entry("lan", "Hub ve Cihazlar", "Hub & Devices", "Eşleştirme, bağlı cihazlar, senkron",
              "Pairing, connected devices, sync", "/settings/lan", P::adminSettings),
        entry("app", "Uygulama ayarları", "App settings",
              "Dil, tema, bildirim sesleri, kiosk, otomatik başlatma, kurulum sihirbazı",
              "Language, theme, sounds, kiosk, autostart, setup wizard", "/settings/app", std::nullopt),
    };
    return entries;
}

QList<SettingsHubEntry> visibleSettingsHubEntries(const std::optional<StaffSession>& session)
{
    QList<SettingsHubEntry> visible;
    for (const SettingsHubEntry& candidate : settingsHubEntries()) {
        // An entry without a permission passes before the session is looked at, which also keeps
        // the dereference on the right from running on an empty optional.
        if (!candidate.permission || sessionHasPermission(session, *candidate.permission))
            visible.append(candidate);
    }
    return visible;
}

// Integer division rounds down before the clamp: 250 gives 0 and becomes 1, 700 gives 2, and 1500
// gives 5 and becomes 3.
int settingsGridColumns(int width) { return std::clamp(width / 300, 1, 3); }

int settingsTileWidth(int width)
{
    const int columns = settingsGridColumns(width);
    // Takes the gaps between columns off first, then splits the rest. A width of 1000 has 3
    // columns and two gaps: (1000 - 24) / 3 = 325, and the remainder stays unused so the row never
    // overflows.
    return (width - (columns - 1) * 12) / columns;
}
