ostrana_headers_only(ICU::uc /usr/include/unicode)
set(ICU_FOUND ON)
