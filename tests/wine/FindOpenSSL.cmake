ostrana_headers_only(OpenSSL::Crypto /usr/include/openssl ${DEBIAN_ARCH_INCLUDE}/openssl)
set(OpenSSL_FOUND ON)
