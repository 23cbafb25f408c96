/*
 * Keeps one table of the shell's sections and answers from it for paths, names, labels and the
 * section of a location. What a user is offered is worked out separately, from device mode and
 * permissions. selectedShellSection joins the two by checking the location's section against the
 * offered list.
 */
#include "shell/ShellSection.h"

#include "backoffice/Permission.h"

#include <array>

namespace {

struct SectionInfo
{
    ShellSection section;
    const char* name;
    const char* path;
    const char* english;
    const char* turkish;
};

// Rows stand in the enum's order, because infoOf uses the enum value as the index: finance is 5,
// so it must be the sixth row. A new section needs its row at the matching position, and an entry
// in allShellSections.
const std::array<SectionInfo, 7> sections{{
    {ShellSection::tables, "tables", "/tables", "Tables", "Masalar"},
    {ShellSection::sales, "sales", "/sales", "Quick Sale", "Hızlı Satış"},
    {ShellSection::online, "online", "/online", "Online", "Online"},
    {ShellSection::customers, "customers", "/customers", "Accounts", "Cari"},
    {ShellSection::reports, "reports", "/reports", "Reports", "Raporlar"},
    {ShellSection::finance, "finance", "/finance", "Finance", "Finans"},
    {ShellSection::settings, "settings", "/settings", "Settings", "Ayarlar"},
}};

const SectionInfo& infoOf(ShellSection section) { return sections[std::size_t(section)]; }

bool holds(const std::optional<PermissionSet>& signedIn, Permission permission)
{
    return signedIn && signedIn->has(permission);
}

} // namespace

const QList<ShellSection>& allShellSections()
{
    static const QList<ShellSection> all{
        ShellSection::tables,  ShellSection::sales,   ShellSection::online,  ShellSection::customers,
        ShellSection::reports, ShellSection::finance, ShellSection::settings};
    return all;
}

QString shellSectionPath(ShellSection section) { return QString::fromLatin1(infoOf(section).path); }

QString shellSectionLabel(ShellSection section, bool turkish)
{
    // Some Turkish labels hold letters outside Latin-1, such as the ş of "Satış", hence UTF-8 here
    // and Latin-1 for names and paths.
    return QString::fromUtf8(turkish ? infoOf(section).turkish : infoOf(section).english);
}

QString shellSectionName(ShellSection section) { return QString::fromLatin1(infoOf(section).name); }

ShellSection sectionForLocation(const QString& location)
{
    // The query is cut off first: "/tables/5?x=1" becomes "/tables/5", which starts with
    // "/tables/" and gives tables.
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? location : location.left(mark);
    for (const SectionInfo& info : sections) {
        const QString sectionPath = QString::fromLatin1(info.path);
        // The added "/" keeps a longer word from matching: "/salesman" is not taken for sales.
        if (path == sectionPath || path.startsWith(sectionPath + QLatin1Char('/')))
            return info.section;
    }
    return ShellSection::tables;
}

QList<ShellSection> visibleShellSections(DeviceMode mode, const std::optional<PermissionSet>& signedIn)
{
    const QList<ShellSection> start = mode == DeviceMode::waiter
                                          ? QList<ShellSection>{ShellSection::tables, ShellSection::settings}
                                          : allShellSections();
    // With nobody signed in each of these is false, which leaves tables, sales and online on a
    // register and tables alone on a waiter device.
    const bool anyAdmin =
        holds(signedIn, Permission::adminMenu) || holds(signedIn, Permission::adminTables) ||
        holds(signedIn, Permission::adminUsers) || holds(signedIn, Permission::adminPrinters) ||
        holds(signedIn, Permission::adminSettings);
    QList<ShellSection> visible;
    for (ShellSection section : start) {
        if (section == ShellSection::customers && !holds(signedIn, Permission::customerView))
            continue;
        if ((section == ShellSection::reports || section == ShellSection::finance) &&
            !holds(signedIn, Permission::reportView))
            continue;
        if (section == ShellSection::settings && !anyAdmin)
            continue;
        visible.append(section);
    }
    return visible;
}

ShellSection selectedShellSection(const QString& location, const QList<ShellSection>& visible)
{
    const ShellSection section = sectionForLocation(location);
    // An empty list has no front to fall back on, so the location's section is returned as it is.
    // With only tables and sales offered, "/reports" gives tables.
    if (visible.contains(section) || visible.isEmpty())
        return section;
    return visible.front();
}
