/*
 * Fetches a central bank's XML rate list and turns it into rates against the store's currency.
 * centralBankFeedUri() builds the address, downloadCentralBankFeed() returns the raw bytes or
 * throws, parseCentralBankXml() maps currency codes to the lira value of one unit, and
 * convertToStoreCurrency() divides those by the store currency's value. The parser and the
 * converter leave out entries they cannot use instead of reporting them.
 */
#include "backoffice/CentralBankFeed.h"

#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "core/errors/TimeoutError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// The currency the feed's values are counted in, so the conversion takes it as 1.0 without looking
// it up.
const QString lira = QStringLiteral("TRY");
// Beyond this an opening tag is not the feed's: skipping such stretches keeps reading linear.
constexpr qsizetype maxTagLength = 4096;

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The number of the first <tag>text</tag> in `body`: the text trimmed, "," read as ".", kept
// only when it is a finite number above 0.
std::optional<double> xmlTagNumber(const QString& body, const QRegularExpression& pattern)
{
    // Only the first match counts. "34,50" gives 34.5, while "1.234,50" becomes "1.234.50", fails
    // to convert and gives none, as an empty element does.
    const QRegularExpressionMatch match = pattern.match(body);
    if (!match.hasMatch())
        return std::nullopt;
    QString text = match.captured(1).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number <= 0)
        return std::nullopt;
    return number;
}

QRegularExpression childPattern(const char* tag)
{
    const QString name = QString::fromLatin1(tag);
    return QRegularExpression(QLatin1Char('<') + name + QStringLiteral(">([^<]*)</") + name +
                              QLatin1Char('>'));
}

} // namespace

QUrl centralBankFeedUri(const QString& host)
{
    // Accepts only scheme, host and optional port, with at most a "/" after them; the port is
    // kept. Anything else gives an empty URL, which callers must check for.
    const QUrl origin(host.trimmed(), QUrl::StrictMode);
    const QString scheme = origin.scheme();
    if (!origin.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        origin.host().isEmpty() || !origin.userInfo().isEmpty() || origin.hasQuery() ||
        origin.hasFragment() || (!origin.path().isEmpty() && origin.path() != QLatin1String("/")))
        return {};
    QUrl url = origin;
    url.setPath(centralBankFeedPath);
    return url;
}

QHash<QString, double> parseCentralBankXml(const QString& xml)
{
    static const QRegularExpression codePattern(QStringLiteral("\\bCurrencyCode=\"([A-Z]{3})\""));
    static const QRegularExpression unitPattern = childPattern("Unit");
    static const QRegularExpression banknotePattern = childPattern("BanknoteBuying");
    static const QRegularExpression forexPattern = childPattern("ForexBuying");
    const QLatin1String open("<Currency");
    const QLatin1String close("</Currency>");

    // The elements <Currency ... CurrencyCode="XXX" ...>body</Currency>, found as a regular
    // expression would find them one after the other, but without its backtracking over a
    // document that never closes an element.
    QHash<QString, double> values;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = xml.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype nameEnd = start + open.size();
        if (nameEnd < xml.size() && isWordCharacter(xml[nameEnd])) { // <CurrencyName> and the like
            from = start + 1;
            continue;
        }
        const qsizetype tagEnd = xml.indexOf(QLatin1Char('>'), nameEnd);
        // Without a later ">" no further opening tag can be complete, so reading ends and keeps
        // the values found so far.
        if (tagEnd < 0)
            break;
        // With start 0 and ">" at 10000 the next search begins at 5904, so the openings before
        // that are not each measured against the same distant ">".
        if (tagEnd - nameEnd > maxTagLength) {
            from = std::max(start + 1, tagEnd - maxTagLength);
            continue;
        }
        const QRegularExpressionMatch code = codePattern.match(xml.mid(nameEnd, tagEnd - nameEnd));
        if (!code.hasMatch()) {
            from = start + 1;
            continue;
        }
        const qsizetype bodyEnd = xml.indexOf(close, tagEnd + 1);
        if (bodyEnd < 0)
            break;
        from = bodyEnd + close.size();

        const QString body = xml.mid(tagEnd + 1, bodyEnd - tagEnd - 1);
        // The banknote rate goes first; the forex rate stands in when it is missing, empty or not
        // above 0.
        std::optional<double> value = xmlTagNumber(body, banknotePattern);
        if (!value)
            value = xmlTagNumber(body, forexPattern);
        if (!value)
            continue;
        // A rate of 25.0 for 100 units becomes 0.25 for one; a missing or unusable Unit counts as
        // 1. A code that occurs twice keeps its last usable value.
        const double perUnit = *value / xmlTagNumber(body, unitPattern).value_or(1.0);
        if (std::isfinite(perUnit) && perUnit > 0)
            values.insert(code.captured(1), perUnit);
    }
    return values;
}

ExchangeRates convertToStoreCurrency(const QHash<QString, double>& feed,
                                     const QString& storeCurrency,
                                     const QStringList& codes)
{
    ExchangeRates rates;
    double base = 1.0;
    if (storeCurrency != lira) {
        const auto it = feed.constFind(storeCurrency);
        if (it == feed.cend() || !std::isfinite(*it) || *it <= 0)
            return rates;
        base = *it;
    }
    for (const QString& code : codes) {
        if (code == storeCurrency)
            continue;
        // With a store in EUR at 40, USD at 30 becomes 0.75 and TRY 1 / 40 = 0.025. A code the
        // feed lacks is left out.
        double value = 1.0;
        if (code != lira) {
            const auto it = feed.constFind(code);
            if (it == feed.cend())
                continue;
            value = *it;
        }
        // Rounded to 12 decimals through its text, so every device stores the same number.
        rates.insert(code, QString::number(value / base, 'f', 12).toDouble());
    }
    return rates;
}

QCoro::Task<QByteArray> downloadCentralBankFeed(QUrl url, std::chrono::milliseconds timeout, qint64 maxBytes)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(3);
    bool tooLarge = false;
    // Declared after the manager so that it is destroyed first: the manager is its parent and
    // would otherwise delete it too.
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QNetworkReply* watched = reply.get();
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                     [watched, maxBytes, &tooLarge](qint64 received, qint64 total) {
                         // An unknown total is -1, so then only the bytes received count. The
                         // abort ends the wait below.
                         if (received > maxBytes || total > maxBytes) {
                             tooLarge = true;
                             watched->abort();
                         }
                     });
    const bool finished = co_await qCoro(watched).waitForFinished(timeout);
    if (!finished) {
        watched->abort();
        throw TimeoutError(QStringLiteral("TCMB %1 saniye içinde yanıt vermedi")
                               .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
    }
    // Checked before the reply's error, which after the abort would report only a cancelled
    // request.
    if (tooLarge)
        throw FormatError(QStringLiteral("TCMB yanıtı çok büyük"));
    const QVariant status = watched->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        throw StateError(QStringLiteral("TCMB HTTP ") + QString::number(status.toInt()));
    if (watched->error() != QNetworkReply::NoError)
        throw StateError(watched->errorString());
    co_return watched->readAll();
}
