#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the pairing form reads from its two fields. The address is a host, or a host, ":" and a
// port (8787 when the part after ":" is missing or no port number); the code is the six digits
// the main register shows.
struct PairingInput
{
    QString host;
    quint16 port = 8787;
    QString code;
};

enum class PairingInputError
{
    required,    // an empty address, or a code that is not six characters long
    invalidHost, // blanks or characters no host name or IP address has
    invalidCode, // six characters, not all of them digits
};

// The fields as typed, each trimmed; an error when they cannot be sent.
[[nodiscard]] std::optional<PairingInputError> checkPairingInput(const QString& address, const QString& code);
// The host and port of a checked address and the trimmed code.
[[nodiscard]] PairingInput readPairingInput(const QString& address, const QString& code);
