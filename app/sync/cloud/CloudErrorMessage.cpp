#include "sync/cloud/CloudErrorMessage.h"

#include "sync/cloud/CloudException.h"

QString cloudErrorMessage(AppLanguage language, const CloudException& error)
{
    const bool turkish = language == AppLanguage::tr;
    const QString& code = error.code();
    if (code == QLatin1String("UNREACHABLE") || code == QLatin1String("TIMEOUT"))
        return turkish
                   ? QStringLiteral("Sunucuya ulaşılamadı. Adresi ve internet bağlantısını kontrol edin.")
                   : QStringLiteral("Could not reach the server. Check the address and internet connection.");
    if (code == QLatin1String("INVALID_URL"))
        return turkish ? QStringLiteral("Geçerli bir sunucu adresi girin (http://…)")
                       : QStringLiteral("Enter a valid server address (http://…)");
    return error.message().value_or(code);
}
