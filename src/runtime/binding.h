// Bindings: the variable a screen field shows and fills. A field never owns its
// value; it reads the variable when it is displayed (DISPLAY) and writes it when
// the screen is moved into the variables (UPDATE, or a pick in a choice field).
//
// A binding is either text or a number (pictures work on text and on doubles).
// It can point at a std::string, any integer or floating variable, a record
// field view (StringField, IntField, DecimalField), or a pair of functions.
// A default-constructed binding is bound to nothing: it reads as "" / 0 and
// ignores writes (invisible fields, the point field of a list, pauses).
//
// Numbers written into an integer variable are rounded half away from zero and
// clamped to the variable's range; a DECIMAL field rounds to its decimals.
#pragma once
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/record.h"

namespace rt {

class Binding {
 public:
  Binding() = default;

  Binding(std::string& s)
      : kind_(Kind::Text),
        getText_([&s] { return s; }),
        setText_([&s](std::string_view v) { s.assign(v); }) {}

  Binding(const StringField& f)
      : kind_(Kind::Text),
        getText_([f] { return f.get(); }),
        setText_([g = f](std::string_view v) mutable { g = v; }) {}

  Binding(const IntField& f)
      : kind_(Kind::Number),
        getNumber_([f] { return static_cast<double>(f.get()); }),
        setNumber_([g = f](double v) mutable { g = static_cast<int64_t>(std::llround(v)); }) {}

  Binding(const DecimalField& f)
      : kind_(Kind::Number),
        getNumber_([f] { return f.get(); }),
        setNumber_([g = f](double v) mutable { g = v; }) {}

  template <typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
  Binding(T& v)
      : kind_(Kind::Number),
        getNumber_([&v] { return static_cast<double>(v); }),
        setNumber_([&v](double x) { v = clampTo<T>(x); }) {}

  template <std::floating_point T>
  Binding(T& v)
      : kind_(Kind::Number),
        getNumber_([&v] { return static_cast<double>(v); }),
        setNumber_([&v](double x) { v = static_cast<T>(x); }) {}

  static Binding text(std::function<std::string()> get, std::function<void(std::string_view)> set) {
    Binding b;
    b.kind_ = Kind::Text;
    b.getText_ = std::move(get);
    b.setText_ = std::move(set);
    return b;
  }
  static Binding number(std::function<double()> get, std::function<void(double)> set) {
    Binding b;
    b.kind_ = Kind::Number;
    b.getNumber_ = std::move(get);
    b.setNumber_ = std::move(set);
    return b;
  }

  bool bound() const { return kind_ != Kind::None; }
  bool isText() const { return kind_ == Kind::Text; }
  bool isNumber() const { return kind_ == Kind::Number; }

  // Text of a text binding ("" otherwise); number of a number binding (0 otherwise).
  std::string getText() const { return isText() && getText_ ? getText_() : std::string(); }
  double getNumber() const { return isNumber() && getNumber_ ? getNumber_() : 0.0; }
  void setText(std::string_view v) const { if (isText() && setText_) setText_(v); }
  void setNumber(double v) const { if (isNumber() && setNumber_) setNumber_(v); }

 private:
  enum class Kind { None, Text, Number };

  template <typename T>
  static T clampTo(double x) {
    if (std::isnan(x)) return T{};
    const double r = std::round(x);
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
  }

  Kind kind_ = Kind::None;
  std::function<std::string()> getText_;
  std::function<void(std::string_view)> setText_;
  std::function<double()> getNumber_;
  std::function<void(double)> setNumber_;
};

}  // namespace rt
