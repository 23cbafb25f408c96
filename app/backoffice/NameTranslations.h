#pragma once

#include <QMap>
#include <QString>

// The names of one row in the languages other than the default: language code → text.
using NameTranslations = QMap<QString, QString>;
