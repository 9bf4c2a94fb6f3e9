#ifndef QFT_PEXO_BASE_PASSWORD_HASH_H
#define QFT_PEXO_BASE_PASSWORD_HASH_H

#include <QString>

namespace NPexo
{

// Salted slow password hashes in one text form:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>"
// PBKDF2-HMAC-SHA256, a random 16-byte salt per hash and a 32-byte key.
namespace NPasswordHash
{

constexpr int DEFAULT_ITERATIONS = 100000;
// Stored hashes outside these bounds are refused: fewer iterations are too
// cheap to guess against, more would let a settings file stall the program.
constexpr int MIN_ITERATIONS = 100000;
constexpr int MAX_ITERATIONS = 10000000;

// A new hash text of a_oPassword (UTF-8) with a fresh random salt.
QString hash(const QString& a_oPassword, int a_iIterations = DEFAULT_ITERATIONS);

// True when a_oPassword matches a_oHashText. The derived keys are compared in
// constant time; a malformed text or iteration count matches nothing.
bool verify(const QString& a_oPassword, const QString& a_oHashText);

} // namespace NPasswordHash

} // namespace NPexo

#endif
