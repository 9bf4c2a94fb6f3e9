/*
 * Makes and checks password hash texts. hash draws a salt, derives a key and writes both with the
 * iteration count into one text; verify takes that text apart, derives a key from the typed
 * password with the same salt and count, and compares the two keys. Both go through deriveKey, so
 * a change there invalidates stored hashes.
 */
#include "pexo/base/password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace NPexo
{

namespace NPasswordHash
{

namespace
{

const char* const SCHEME = "pbkdf2-sha256";
constexpr int SALT_LENGTH = 16;
constexpr int KEY_LENGTH = 32;

QByteArray deriveKey(const QString& a_oPassword, const QByteArray& a_oSalt, int a_iIterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, a_oPassword.toUtf8(), a_oSalt,
                                              a_iIterations, KEY_LENGTH);
}

// The time taken depends on the lengths only, never on where the bytes differ.
bool equalInConstantTime(const QByteArray& a_oLeft, const QByteArray& a_oRight)
{
    if (a_oLeft.size() != a_oRight.size())
        return false;
    // Collects differing bits without leaving the loop early: 0x41 against 0x43 sets 0x02, and
    // later equal bytes cannot clear it.
    unsigned char ucDifference = 0;
    for (int i = 0; i < a_oLeft.size(); ++i)
        ucDifference |= static_cast<unsigned char>(a_oLeft.at(i) ^ a_oRight.at(i));
    return ucDifference == 0;
}

// Strict decoding: a character outside the base64 alphabet fails instead of being skipped, and
// a_roBytes is then left as it was.
bool decodeBase64(const QString& a_oText, QByteArray& a_roBytes)
{
    const QByteArray::FromBase64Result oResult =
        QByteArray::fromBase64Encoding(a_oText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!oResult)
        return false;
    a_roBytes = oResult.decoded;
    return true;
}

} // namespace

QString hash(const QString& a_oPassword, int a_iIterations)
{
    // Filled as four 32-bit words. SALT_LENGTH must stay a multiple of 4, or the last bytes would
    // remain zero.
    QByteArray oSalt(SALT_LENGTH, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(oSalt.data()),
                                          SALT_LENGTH / static_cast<int>(sizeof(quint32)));
    const QByteArray oKey = deriveKey(a_oPassword, oSalt, a_iIterations);
    // Base64 contains no "$", so verify can split the text into exactly four parts.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(SCHEME), QString::number(a_iIterations), QString::fromLatin1(oSalt.toBase64()),
             QString::fromLatin1(oKey.toBase64()));
}

bool verify(const QString& a_oPassword, const QString& a_oHashText)
{
    const QStringList oParts = a_oHashText.split(QLatin1Char('$'));
    if (oParts.size() != 4 || oParts.at(0) != QLatin1String(SCHEME))
        return false;
    bool bNumber = false;
    // Text that is not a number or does not fit an int clears bNumber.
    const int iIterations = oParts.at(1).toInt(&bNumber, 10);
    if (!bNumber || iIterations < MIN_ITERATIONS || iIterations > MAX_ITERATIONS)
        return false;
    QByteArray oSalt;
    QByteArray oKey;
    if (!decodeBase64(oParts.at(2), oSalt) || !decodeBase64(oParts.at(3), oKey))
        return false;
    // Empty base64 text decodes without error, hence the test for an empty salt.
    if (oSalt.isEmpty() || oKey.size() != KEY_LENGTH)
        return false;
    return equalInConstantTime(deriveKey(a_oPassword, oSalt, iIterations), oKey);
}

} // namespace NPasswordHash

} // namespace NPexo
