/*
 * Finds the display text of a permission or a permission group by using the enum's value as an
 * index into a table of English and Turkish pairs. Both public functions leave the choice of
 * language to pick(). The tables carry no enum values of their own, so a label's position alone
 * ties it to its permission or group.
 */
#include "backoffice/PermissionLabels.h"

#include <array>

namespace {

// Rows are filled by position, so the English text must come first.
struct LabelPair
{
    const char* english;
    const char* turkish;
};

// Indexed by the enums' values, in their declaration order.
constexpr std::array<LabelPair, 31> permissionLabels{{
    {"Open tickets", "Adisyon açma"},
    {"Add items", "Ürün ekleme"},
    {"Send to kitchen", "Mutfağa gönderme"},
    {"Request bill", "Hesap isteme"},
    {"Move table", "Masa taşıma"},
    {"Merge tickets", "Adisyon birleştirme"},
    {"Split tickets", "Adisyon bölme"},
    {"Reopen closed tickets", "Kapalı adisyonu yeniden açma"},
    {"View others' tickets", "Başkasının adisyonlarını görme"},
    {"Void item (not sent)", "Kalem iptali (gönderilmemiş)"},
    {"Void item (sent to kitchen)", "Kalem iptali (mutfağa gönderilmiş)"},
    {"Complimentary item", "İkram"},
    {"Waste", "Zayi"},
    {"Change price", "Fiyat değiştirme"},
    {"Take payment", "Ödeme alma"},
    {"Apply discount", "İndirim uygulama"},
    {"Refund", "İade"},
    {"Charge to account", "Cariye (veresiye) yazma"},
    {"Cash drawer / cash movements", "Kasa çekmecesi / nakit hareketi"},
    {"Open day / Z report", "Gün açma / Z raporu"},
    {"View customer accounts", "Cari görüntüleme"},
    {"Manage customer accounts", "Cari yönetimi"},
    {"Collect payments", "Tahsilat"},
    {"Own reports", "Kendi raporları"},
    {"All reports", "Tüm raporlar"},
    {"Manage menu", "Menü yönetimi"},
    {"Manage tables", "Masa yönetimi"},
    {"Manage staff and roles", "Personel ve rol yönetimi"},
    {"Manage printers", "Yazıcı yönetimi"},
    {"Branch settings", "Şube ayarları"},
    {"Manage online orders", "Online sipariş yönetimi"},
}};

// PermissionGroup::payment has the value 2 and so reads the third row, "Payment & cash".
constexpr std::array<LabelPair, 6> groupLabels{{
    {"Tickets", "Adisyon"},
    {"Item actions", "Kalem işlemleri"},
    {"Payment & cash", "Ödeme ve kasa"},
    {"Customer accounts", "Cari"},
    {"Reports", "Raporlar"},
    {"Management", "Yönetim"},
}};

// These two asserts compare counts only. Swapping two rows still compiles and shows each label for
// the other permission, so a change to the enum's order must be repeated here by hand.
static_assert(static_cast<std::size_t>(Permission::onlineOrdersManage) + 1 == permissionLabels.size());
static_assert(static_cast<std::size_t>(PermissionGroup::admin) + 1 == groupLabels.size());

QString pick(const LabelPair& pair, AppLanguage language)
{
    // The Turkish texts hold letters outside Latin-1, such as "ş" and "ğ", so the bytes must be
    // read as UTF-8.
    return QString::fromUtf8(language == AppLanguage::tr ? pair.turkish : pair.english);
}

} // namespace

QString permissionLabel(Permission permission, AppLanguage language)
{
    // There is no range check: the value must be a declared enumerator, as for the group labels
    // below.
    return pick(permissionLabels[static_cast<std::size_t>(permission)], language);
}

QString permissionGroupLabel(PermissionGroup group, AppLanguage language)
{
    return pick(groupLabels[static_cast<std::size_t>(group)], language);
}
