// Prints how long one PIN check takes at the stored iteration count: the wait at every sign-in
// and, multiplied by the number of active staff, the worst case of an approval by PIN.
#include "backoffice/PinHasher.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const PinHasher hasher;
    const QString stored = hashPin(hasher, QStringLiteral("5860"));

    constexpr int rounds = 25;
    std::vector<double> millis;
    bool allMatched = true;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        allMatched = verifyPin(QStringLiteral("5860"), stored) && allMatched;
        millis.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(millis.begin(), millis.end());

    QElapsedTimer forged;
    forged.start();
    const bool forgedMatched =
        verifyPin(QStringLiteral("5860"), QStringLiteral("pbkdf2-sha256$2000000000$AAECAwQFBgcICQoLDA0ODw==$"
                                                         "IkDqKiJ1SjxGEDVu+OTXrPJa8qw9LRGGbel6i3gSxSw="));
    const double forgedMillis = double(forged.nsecsElapsed()) / 1e6;

    std::printf("verifyPin, PBKDF2-HMAC-SHA256 at %d iterations, %d rounds:\n", hasher.iterations(), rounds);
    std::printf("  median %.2f ms, min %.2f ms, max %.2f ms%s\n", millis[rounds / 2], millis.front(),
                millis.back(), allMatched ? "" : "  (MISMATCH)");
    std::printf("  a forged hash asking for 2000000000 iterations: refused in %.3f ms%s\n", forgedMillis,
                forgedMatched ? "  (ACCEPTED?)" : "");
    return allMatched && !forgedMatched ? 0 : 1;
}
