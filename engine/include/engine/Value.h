// Typed values held by report variables and produced by expressions.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace tiberlan::engine {

// A report value. Data handed to the engine stay data: a text is never parsed as an expression.
class Value {
  public:
    enum class Type { Empty, Text, Integer, Real, DateTime, Boolean };

    Value() = default;
    Value(const QString& text) : v_(text) {}
    Value(const char* text) : v_(QString::fromUtf8(text)) {}
    Value(int i) : v_(static_cast<int64_t>(i)) {}
    Value(int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(bool b) : v_(b) {}
    Value(const QDateTime& dt) : v_(dt) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }

    // Conversions never throw; a text that is not a number converts to 0.
    QString toText(QChar decimalSeparator = QLatin1Char('.')) const;
    double toReal() const;
    int64_t toInteger() const;
    bool toBool() const;
    QDateTime toDateTime() const;

    // Takes a value handed over as a report string literal (see Report::quoteLiteral): a quoted
    // literal becomes its text, a whole number (C locale or the given separator) becomes a number,
    // anything else is kept verbatim. Never evaluated.
    static Value fromLiteral(const QString& literal, QChar decimalSeparator);

    bool operator==(const Value& o) const { return v_ == o.v_; }

  private:
    std::variant<std::monostate, QString, int64_t, double, QDateTime, bool> v_;
};

// "General" number text: at most `precision` significant digits, trailing zeros dropped, fixed
// notation when it fits, otherwise m.mmmE+xx with at least `expDigits` exponent digits.
QString formatGeneral(double value, int precision, int expDigits, QChar decimalSeparator);

// Pattern number format as template authors write it: "0.00", "#0.###", "#,##0.0", "0.00E+00".
// Halves round away from zero.
QString formatNumberPattern(double value, const QString& pattern, QChar decimalSeparator);

// Date-time pattern: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm; "m" right
// after an hour field means minutes; text in quotes is literal.
QString formatDateTimePattern(const QDateTime& dt, const QString& pattern);

}  // namespace tiberlan::engine
