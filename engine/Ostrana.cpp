#include "engine/Ostrana.h"

#include "engine/UniqueFd.h"

#include <algorithm>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const EVP_CIPHER* ctrCipherForKeyLength(std::size_t keyLength)
{
    switch (keyLength) {
    case 16: return EVP_aes_128_ctr();
    case 24: return EVP_aes_192_ctr();
    case 32: return EVP_aes_256_ctr();
    default: return nullptr;
    }
}

// By default OpenSSL tears itself down in an exit handler, under any worker thread that still
// uses it or has yet to release its per-thread state. The system reclaims it all anyway.
void initialiseOpenSsl()
{
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1)
        throw std::runtime_error("OpenSSL could not be initialised");
}

// OpenSSL reads exactly the cipher's key and IV length from the pointers it is given, so the
// lengths are checked here, before any file is touched.
CipherContext makeEncryptingCipher(const std::vector<std::uint8_t>& key,
                                   const std::vector<std::uint8_t>& iv)
{
    if (key.empty())
        throw std::invalid_argument("Empty key");
    const EVP_CIPHER* cipher = ctrCipherForKeyLength(key.size());
    if (cipher == nullptr)
        throw std::invalid_argument("Invalid AES key length: " + std::to_string(key.size()) +
                                    " bytes");
    if (iv.size() != 16)
        throw std::invalid_argument("Wrong IV length: must be 16 bytes long");

    initialiseOpenSsl();
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_EncryptInit_ex(context.get(), cipher, nullptr, key.data(), iv.data()) != 1)
        throw std::runtime_error("AES-CTR cipher could not be initialised");
    return context;
}

void encryptInPlace(EVP_CIPHER_CTX* context, std::uint8_t* data, std::size_t size)
{
    int produced = 0;
    if (EVP_EncryptUpdate(context, data, &produced, data, static_cast<int>(size)) != 1 ||
        static_cast<std::size_t>(produced) != size)
        throw std::runtime_error("AES-CTR encryption failed");
}

bool sameFile(const UniqueFd& a, const UniqueFd& b)
{
    struct stat infoA {}, infoB {};
    if (::fstat(a.get(), &infoA) != 0)
        UniqueFd::fail(a.path(), errno);
    if (::fstat(b.get(), &infoB) != 0)
        UniqueFd::fail(b.path(), errno);
    return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

template <typename Char>
bool isSeparator(Char c, Ostrana::PathStyle style)
{
    return c == Char('/') || (style == Ostrana::PathStyle::Windows && c == Char('\\'));
}

// Where the path's last name component starts in its text.
template <typename Char>
std::size_t nameStart(const std::basic_string<Char>& text, Ostrana::PathStyle style)
{
    for (std::size_t i = text.size(); i > 0; --i) {
        if (isSeparator(text[i - 1], style))
            return i;
    }
    // "D:a.mp4" names a.mp4 on drive D.
    if (style == Ostrana::PathStyle::Windows && text.size() >= 2 && text[1] == Char(':'))
        return 2;
    return 0;
}

} // namespace

bool Ostrana::isVideoExtension(std::string_view extension)
{
    return std::find(VIDEO_EXTENSIONS.begin(), VIDEO_EXTENSIONS.end(), extension) !=
           VIDEO_EXTENSIONS.end();
}

void Ostrana::encryptFile(const std::filesystem::path& in, const std::filesystem::path& out,
                          const std::vector<std::uint8_t>& key,
                          const std::vector<std::uint8_t>& iv)
{
    CipherContext cipher = makeEncryptingCipher(key, iv);

    // Declared in opening order, so a failure closes them in reverse: output, then input.
    UniqueFd input = UniqueFd::openForReading(in);
    UniqueFd output = UniqueFd::openForWritingNoTruncate(out);
    // Truncating only after checking identity keeps the source intact when `out` is the
    // source itself: the same path, a link to it, or another spelling of its name.
    if (sameFile(input, output))
        throw std::invalid_argument(out.string() + ": output file is the source file itself");
    output.truncate();

    std::vector<std::uint8_t> buffer(BUFFER_SIZE);
    for (;;) {
        const std::size_t n = input.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        encryptInPlace(cipher.get(), buffer.data(), n);
        output.writeAll(buffer.data(), n);
    }

    // CTR holds nothing back; finishing only confirms that.
    int tail = 0;
    if (EVP_EncryptFinal_ex(cipher.get(), buffer.data(), &tail) != 1)
        throw std::runtime_error("AES-CTR encryption failed");
    if (tail > 0)
        output.writeAll(buffer.data(), static_cast<std::size_t>(tail));

    output.close();
    input.close();
}

std::string Ostrana::getFileExtension(const std::filesystem::path& file, PathStyle style)
{
    // Working on the native code units keeps every byte of the name; '.' is ASCII in any
    // encoding the host uses for file names.
    const auto& text = file.native();
    const auto name = text.substr(nameStart(text, style));
    const std::size_t dot = name.rfind('.');
    if (dot == name.npos)
        return {};
    return std::filesystem::path(name.substr(dot + 1)).string();
}

std::filesystem::path Ostrana::getEncryptedFile(const std::filesystem::path& source,
                                                PathStyle style)
{
    using String = std::filesystem::path::string_type;
    using Char = String::value_type;
    const String& text = source.native();
    const std::size_t start = nameStart(text, style);

    String name = text.substr(start);
    const std::size_t dot = name.rfind(Char('.'));
    if (dot != String::npos)
        name.erase(dot);

    // The parent is everything before the last separator, joined to the name again with the
    // style's separator. A root keeps its own separator ("/", "D:\\"), so the copy of /a.mp4 is
    // /a.kvz, not //a.kvz.
    String parent = text.substr(0, start);
    const bool isRoot = parent.size() == 1 || (style == PathStyle::Windows && parent.size() == 3 &&
                                               parent[1] == Char(':'));
    if (!parent.empty() && isSeparator(parent.back(), style) && !isRoot)
        parent.back() = style == PathStyle::Windows ? Char('\\') : Char('/');

    String result = parent + name;
    for (char c : ENCRYPTED_EXTENSION)
        result.push_back(Char(c));
    return std::filesystem::path(result);
}
