/*
 * Turns a raw body into a QJsonObject after checking size, syntax and top-level type in that
 * order; the first check that fails throws FormatError with the detail as its source.
 */
#include "core/json/JsonDocumentReader.h"

#include "core/errors/FormatError.h"

#include <QJsonDocument>
#include <QJsonParseError>

QJsonObject readJsonObject(const QByteArray& body, qsizetype maxBytes)
{
    // Comes before parsing, so an oversized body costs no parsing memory; a body of exactly
    // maxBytes passes.
    if (body.size() > maxBytes)
        throw FormatError(QStringLiteral("JSON belgesi çok büyük"),
                          QString::number(body.size()) + QStringLiteral(" bayt"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("Geçersiz JSON"),
                          error.errorString() + QStringLiteral(" @") + QString::number(error.offset));
    if (!document.isObject())
        throw FormatError(QStringLiteral("Geçersiz JSON"), QStringLiteral("nesne bekleniyordu"));
    return document.object();
}
