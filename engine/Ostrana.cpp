#include "engine/Ostrana.h"

#include "engine/File.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t IV_LENGTH = 16;

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::invalid_argument lengthError(const std::string& what, std::size_t given,
                                  const std::string& needed)
{
    return std::invalid_argument("The " + what + " has length " + std::to_string(given) +
                                 ", but AES-CTR needs " + needed + " bytes");
}

const EVP_CIPHER* algorithmFor(std::size_t keyLength)
{
    switch (keyLength) {
    case 16: return EVP_aes_128_ctr();
    case 24: return EVP_aes_192_ctr();
    case 32: return EVP_aes_256_ctr();
    default: throw lengthError("key", keyLength, "16, 24 or 32");
    }
}

// By default OpenSSL tears itself down in an exit handler, under any worker thread that still
// uses it or has yet to release its per-thread state. The system reclaims it all anyway.
void initialiseOpenSsl()
{
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1)
        throw std::runtime_error("OpenSSL could not be initialised");
}

Cipher makeCipher(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& iv)
{
    initialiseOpenSsl();
    // OpenSSL takes bare pointers and trusts their lengths.
    const EVP_CIPHER* algorithm = algorithmFor(key.size());
    if (iv.size() != IV_LENGTH)
        throw lengthError("IV", iv.size(), std::to_string(IV_LENGTH));

    Cipher cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!cipher || EVP_EncryptInit_ex(cipher.get(), algorithm, nullptr, key.data(), iv.data()) != 1)
        throw std::runtime_error("AES-CTR cipher could not be initialised");
    return cipher;
}

// Counter mode holds nothing back, so the cipher never needs finishing.
void encryptInPlace(const Cipher& cipher, std::uint8_t* data, std::size_t size)
{
    const int length = static_cast<int>(size);
    int produced = 0;
    if (EVP_EncryptUpdate(cipher.get(), data, &produced, data, length) != 1 || produced != length)
        throw std::runtime_error("AES-CTR encryption failed");
}

} // namespace

void Ostrana::encryptFile(const std::filesystem::path& in, const std::filesystem::path& out,
                          const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& iv)
{
    // In this order, a bad key touches no file and a missing source leaves the output alone.
    const Cipher cipher = makeCipher(key, iv);
    File input = File::openSource(in);
    File output = File::openOutput(out, input);

    std::array<std::uint8_t, BUFFER_SIZE> buffer;
    while (const std::size_t size = input.read(buffer.data(), buffer.size())) {
        encryptInPlace(cipher, buffer.data(), size);
        output.write(buffer.data(), size);
    }

    output.close();
    input.close();
}
