/*
 * Turns a bound variable's raw bytes into text and text back into bytes, working only from the
 * address, size and kind that the UseVar constructors recorded. get() and set() both switch on the
 * kind and, for integers, choose the access width from the size, so their branches have to stay in
 * step. An unbound UseVar reads as empty text and ignores writes.
 */
#include "runtime/ui/use_var.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/ui/props.h"

namespace rt {

std::string UseVar::get() const {
    if (!ptr_) return {};
    const auto* p = static_cast<const unsigned char*>(ptr_);
    switch (kind_) {
        case Kind::Text: {
            // Only trailing spaces go; leading and inner ones stay, and an all-blank variable
            // gives empty text.
            std::size_t n = size_;
            while (n > 0 && p[n - 1] == ' ') --n;
            return std::string(reinterpret_cast<const char*>(p), n);
        }
        case Kind::Signed: {
            long long v = 0;
            if (size_ == 1) v = *reinterpret_cast<const signed char*>(p);
            if (size_ == 2) v = *reinterpret_cast<const short*>(p);
            if (size_ == 4) v = *reinterpret_cast<const int*>(p);
            if (size_ == 8) v = *reinterpret_cast<const long long*>(p);
            return std::to_string(v);
        }
        case Kind::Unsigned: {
            unsigned long long v = 0;
            if (size_ == 1) v = *p;
            if (size_ == 2) v = *reinterpret_cast<const unsigned short*>(p);
            if (size_ == 4) v = *reinterpret_cast<const unsigned int*>(p);
            if (size_ == 8) v = *reinterpret_cast<const unsigned long long*>(p);
            return std::to_string(v);
        }
        case Kind::Real: {
            const double v = size_ == sizeof(float) ? *reinterpret_cast<const float*>(p)
                                                    : *reinterpret_cast<const double*>(p);
            return PropValue(v).text();
        }
    }
    return {};
}

void UseVar::set(std::string_view value) const {
    if (!ptr_) return;
    auto* p = static_cast<unsigned char*>(ptr_);
    switch (kind_) {
        case Kind::Text: {
            const std::size_t n = std::min(size_, value.size());
            // memmove allows value to be a view into the variable's own bytes. With size_ 5, "abc"
            // is stored followed by two blanks and "abcdefg" as "abcde"; no terminator is written.
            std::memmove(p, value.data(), n);
            std::memset(p + n, ' ', size_ - n);
            return;
        }
        case Kind::Signed:
        case Kind::Unsigned: {
            // Integers take the whole part, as the runtime's assignment of a real does.
            const double d = std::clamp(std::trunc(toNumber(value)), -9.2e18, 1.8e19);
            // Values from 9.2e18 up go through unsigned long long, because a direct cast to long
            // long could overflow.
            const long long v = d < 0 || d < 9.2e18
                                    ? static_cast<long long>(d)
                                    : static_cast<long long>(static_cast<unsigned long long>(d));
            // Narrower variables keep just the low bits: 300 put into a one-byte variable leaves
            // 44.
            if (size_ == 1) *p = static_cast<unsigned char>(v);
            if (size_ == 2) *reinterpret_cast<unsigned short*>(p) = static_cast<unsigned short>(v);
            if (size_ == 4) *reinterpret_cast<unsigned int*>(p) = static_cast<unsigned int>(v);
            if (size_ == 8) *reinterpret_cast<long long*>(p) = v;
            return;
        }
        case Kind::Real:
            if (size_ == sizeof(float)) {
                *reinterpret_cast<float*>(p) = static_cast<float>(toNumber(value));
            } else {
                *reinterpret_cast<double*>(p) = toNumber(value);
            }
            return;
    }
}

}  // namespace rt
