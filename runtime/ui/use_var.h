#pragma once
// USE variables: the variable a control shows and edits. DISPLAY copies the variable into the
// control, UPDATE (and the user's Accepted) the control into the variable.
//
// A UseVar only points at the variable: the variable must outlive the control's window, and
// only threads holding the runtime lock touch it (in practice the window's own thread).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/core/str.h"

namespace rt {

class UseVar {
  public:
    UseVar() = default;

    template <std::size_t N>
    UseVar(Str<N>& s) : ptr_(s.bytes), size_(N), kind_(Kind::Text) {}  // NOLINT
    template <class T>
    requires std::is_arithmetic_v<T> UseVar(T& v)
        : ptr_(&v), size_(sizeof(T)), kind_(kindOf<T>()) {}  // NOLINT

    bool bound() const { return ptr_ != nullptr; }
    bool numeric() const { return kind_ != Kind::Text; }
    const void* address() const { return ptr_; }

    // A text variable without its trailing blanks; a number in its plain digits ("-12.5").
    std::string get() const;
    // A text variable takes `value` truncated or padded; a number the number `value` reads as.
    void set(std::string_view value) const;

  private:
    enum class Kind : std::uint8_t { Text, Signed, Unsigned, Real };

    template <class T>
    static constexpr Kind kindOf() {
        if constexpr (std::is_floating_point_v<T>) return Kind::Real;
        if constexpr (std::is_signed_v<T>) return Kind::Signed;
        return Kind::Unsigned;
    }

    void* ptr_ = nullptr;
    std::size_t size_ = 0;
    Kind kind_ = Kind::Text;
};

}  // namespace rt
