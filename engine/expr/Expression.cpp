/*
 * Turns expression text into a tree of Node and evaluates that tree against an Environment that
 * supplies variable values and the decimal separator. Lexer yields one token at a time to Parser,
 * a recursive-descent parser whose precedence runs, lowest first, through or/xor, and, not,
 * comparisons, + and -, then * / div mod, then unary signs, then primaries. eval walks the tree
 * and uses compare, arith and callFunction, and it reports runtime errors by throwing EvalError,
 * which evaluate catches. Both parsing and evaluation stop at kMaxDepth. splitTemplate cuts text
 * into literal and [tag] parts, and evaluateTag resolves a tag as a variable or as a lazily parsed
 * expression.
 */
#include "expr/Expression.h"

#include <cmath>
#include <functional>

namespace tiberlan::engine::expr {

// Const uses value, Var and Call use name, and operators keep their operands in args, one for Neg
// and Not and two for binary operators. The defaults make a Const with an empty Value, which is
// how true and false literals are built.
struct Node {
    enum class Op {
        Const,
        Var,
        Neg,
        Not,
        Add,
        Sub,
        Mul,
        Div,
        IDiv,
        Mod,
        And,
        Or,
        Xor,
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        Call
    };
    Op op = Op::Const;
    Value value;
    QString name;
    std::vector<NodePtr> args;
};

namespace {

// The parser adds depth only for brackets, call arguments, not and unary signs, but eval adds one
// per child node. So a flat chain of 250 additions parses, yet evaluating its left-deep tree
// throws "expression nested too deeply".
constexpr int kMaxDepth = 200;

// value is filled for Number and String tokens, and text is filled for Ident, VarRef and Op
// tokens.
struct Token {
    enum class Kind { End, Number, String, Ident, VarRef, Op, LParen, RParen, Comma };
    Kind kind = Kind::End;
    QString text;
    Value value;
};

class Lexer {
  public:
    // Only a reference to the text is kept, so the string must outlive the lexer.
    explicit Lexer(const QString& s) : s_(s) {}
    // Returns true with an End token once the input is used up, and returns false with error set
    // on a bad character or an unclosed string or bracket.
    bool next(Token* t, QString* error) {
        const int n = static_cast<int>(s_.size());
        while (pos_ < n && s_[pos_].isSpace()) ++pos_;
        *t = Token();
        if (pos_ >= n) return true;
        QChar c = s_[pos_];
        // A fraction needs a digit after the dot, so "3." lexes as 3 followed by an unexpected
        // '.'. An exponent without digits is backed out, so "2e" lexes as 2 followed by the
        // identifier e.
        if (c.isDigit()) {
            int start = pos_;
            while (pos_ < n && s_[pos_].isDigit()) ++pos_;
            bool real = false;
            if (pos_ + 1 < n && s_[pos_] == QLatin1Char('.') && s_[pos_ + 1].isDigit()) {
                real = true;
                ++pos_;
                while (pos_ < n && s_[pos_].isDigit()) ++pos_;
            }
            if (pos_ < n && (s_[pos_] == QLatin1Char('e') || s_[pos_] == QLatin1Char('E'))) {
                int save = pos_++;
                if (pos_ < n && (s_[pos_] == QLatin1Char('+') || s_[pos_] == QLatin1Char('-')))
                    ++pos_;
                if (pos_ < n && s_[pos_].isDigit()) {
                    real = true;
                    while (pos_ < n && s_[pos_].isDigit()) ++pos_;
                } else {
                    pos_ = save;
                }
            }
            QString num = s_.mid(start, pos_ - start);
            t->kind = Token::Kind::Number;
            if (real) {
                t->value = Value(num.toDouble());
            } else {
                // Integer text too large for qlonglong, for example "99999999999999999999", falls
                // back to a real.
                bool ok = false;
                qlonglong v = num.toLongLong(&ok);
                t->value = ok ? Value(static_cast<int64_t>(v)) : Value(num.toDouble());
            }
            return true;
        }
        // Either quote character may delimit a string, and a doubled delimiter inside it gives one
        // copy, so 'it''s' yields it's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QChar q = c;
            QString out;
            ++pos_;
            while (true) {
                if (pos_ >= n) {
                    *error = QStringLiteral("unterminated string");
                    return false;
                }
                if (s_[pos_] == q) {
                    if (pos_ + 1 < n && s_[pos_ + 1] == q) {
                        out += q;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                out += s_[pos_++];
            }
            t->kind = Token::Kind::String;
            t->value = Value(out);
            return true;
        }
        // The close check guarantees a non-empty name before front() is read. A blank right after
        // '<' makes it an operator, so "<Price> * 2" is a variable but "a < b" is a comparison.
        if (c == QLatin1Char('<') && pos_ + 1 < n) {
            // <Name> is a variable reference when a '>' closes it before any blank-free operator.
            int close = static_cast<int>(s_.indexOf(QLatin1Char('>'), pos_ + 1));
            if (close > pos_ + 1) {
                QString name = s_.mid(pos_ + 1, close - pos_ - 1);
                QChar f = name.front();
                if ((f.isLetter() || f == QLatin1Char('_')) && !name.contains(QLatin1Char('<'))) {
                    pos_ = close + 1;
                    t->kind = Token::Kind::VarRef;
                    t->text = name.trimmed();
                    return true;
                }
            }
        }
        // A bracket always gives a variable reference with its inner text trimmed, and brackets
        // cannot nest here.
        if (c == QLatin1Char('[')) {
            int close = static_cast<int>(s_.indexOf(QLatin1Char(']'), pos_ + 1));
            if (close < 0) {
                *error = QStringLiteral("missing ]");
                return false;
            }
            t->kind = Token::Kind::VarRef;
            t->text = s_.mid(pos_ + 1, close - pos_ - 1).trimmed();
            pos_ = close + 1;
            return true;
        }
        // Dots and '#' stay inside identifiers, so Table.Field is a single name.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int start = pos_;
            while (pos_ < n && (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('_') ||
                                s_[pos_] == QLatin1Char('#') || s_[pos_] == QLatin1Char('.')))
                ++pos_;
            t->kind = Token::Kind::Ident;
            t->text = s_.mid(start, pos_ - start);
            return true;
        }
        // '<' reaches this point only when the VarRef check above did not claim it; followed by
        // '=' or '>' it becomes "<=" or "<>".
        ++pos_;
        switch (c.unicode()) {
            case '(':
                t->kind = Token::Kind::LParen;
                return true;
            case ')':
                t->kind = Token::Kind::RParen;
                return true;
            case ',':
                t->kind = Token::Kind::Comma;
                return true;
            case '+':
            case '-':
            case '*':
            case '/':
            case '=':
                t->kind = Token::Kind::Op;
                t->text = c;
                return true;
            case '<':
                t->kind = Token::Kind::Op;
                if (pos_ < n && (s_[pos_] == QLatin1Char('=') || s_[pos_] == QLatin1Char('>'))) {
                    t->text = s_.mid(pos_ - 1, 2);
                    ++pos_;
                } else {
                    t->text = QStringLiteral("<");
                }
                return true;
            case '>':
                t->kind = Token::Kind::Op;
                if (pos_ < n && s_[pos_] == QLatin1Char('=')) {
                    t->text = QStringLiteral(">=");
                    ++pos_;
                } else {
                    t->text = QStringLiteral(">");
                }
                return true;
            default:
                break;
        }
        *error = QStringLiteral("unexpected character '%1'").arg(c);
        return false;
    }

  private:
    const QString& s_;
    int pos_ = 0;
};

// tok_ holds one token of lookahead: each parse method starts at the current token and returns
// with tok_ at the first token it did not consume.
class Parser {
  public:
    explicit Parser(const QString& s) : lex_(s) {}
    // The whole input must be consumed, so "1 2" fails with "unexpected text after expression".
    NodePtr run(QString* error) {
        error_ = error;
        if (!advance()) return nullptr;
        NodePtr n = parseOr(0);
        if (!n) return nullptr;
        if (tok_.kind != Token::Kind::End)
            return fail(QStringLiteral("unexpected text after expression"));
        return n;
    }

  private:
    bool advance() { return lex_.next(&tok_, error_); }
    // Only the first message is kept, so a lexer error already written through error_ is not
    // replaced by a later parser message.
    NodePtr fail(const QString& m) {
        if (error_->isEmpty()) *error_ = m;
        return nullptr;
    }
    // Keywords are plain identifiers compared without regard to case, so AND and And both work.
    bool isWord(const char* w) const {
        return tok_.kind == Token::Kind::Ident &&
               tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* o) const {
        return tok_.kind == Token::Kind::Op && tok_.text == QLatin1String(o);
    }
    static NodePtr make(Node::Op op, std::vector<NodePtr> args) {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = std::move(args);
        return n;
    }

    // or and xor share one level and group from the left, so "a or b xor c" becomes (a or b) xor
    // c.
    NodePtr parseOr(int depth) {
        if (depth > kMaxDepth) return fail(QStringLiteral("expression nested too deeply"));
        NodePtr l = parseAnd(depth);
        while (l && (isWord("or") || isWord("xor"))) {
            Node::Op op = isWord("or") ? Node::Op::Or : Node::Op::Xor;
            if (!advance()) return nullptr;
            NodePtr r = parseAnd(depth);
            if (!r) return nullptr;
            l = make(op, {l, r});
        }
        return l;
    }
    NodePtr parseAnd(int depth) {
        NodePtr l = parseNot(depth);
        while (l && isWord("and")) {
            if (!advance()) return nullptr;
            NodePtr r = parseNot(depth);
            if (!r) return nullptr;
            l = make(Node::Op::And, {l, r});
        }
        return l;
    }
    // not binds looser than comparisons, so "not a = b" means not (a = b).
    NodePtr parseNot(int depth) {
        if (depth > kMaxDepth) return fail(QStringLiteral("expression nested too deeply"));
        if (isWord("not")) {
            if (!advance()) return nullptr;
            NodePtr a = parseNot(depth + 1);
            return a ? make(Node::Op::Not, {a}) : nullptr;
        }
        return parseCompare(depth);
    }
    // Comparisons chain from the left: "1 < 2 < 3" compares true with 3, which compare treats
    // numerically.
    NodePtr parseCompare(int depth) {
        NodePtr l = parseAdd(depth);
        while (l && tok_.kind == Token::Kind::Op) {
            Node::Op op;
            if (isOp("="))
                op = Node::Op::Eq;
            else if (isOp("<>"))
                op = Node::Op::Ne;
            else if (isOp("<"))
                op = Node::Op::Lt;
            else if (isOp("<="))
                op = Node::Op::Le;
            else if (isOp(">"))
                op = Node::Op::Gt;
            else if (isOp(">="))
                op = Node::Op::Ge;
            else
                break;
            if (!advance()) return nullptr;
            NodePtr r = parseAdd(depth);
            if (!r) return nullptr;
            l = make(op, {l, r});
        }
        return l;
    }
    NodePtr parseAdd(int depth) {
        NodePtr l = parseMul(depth);
        while (l && (isOp("+") || isOp("-"))) {
            Node::Op op = isOp("+") ? Node::Op::Add : Node::Op::Sub;
            if (!advance()) return nullptr;
            NodePtr r = parseMul(depth);
            if (!r) return nullptr;
            l = make(op, {l, r});
        }
        return l;
    }
    // '/' is real division, while the words div and mod give integer results.
    NodePtr parseMul(int depth) {
        NodePtr l = parseUnary(depth);
        while (l && (isOp("*") || isOp("/") || isWord("div") || isWord("mod"))) {
            Node::Op op = isOp("*")       ? Node::Op::Mul
                          : isOp("/")     ? Node::Op::Div
                          : isWord("div") ? Node::Op::IDiv
                                          : Node::Op::Mod;
            if (!advance()) return nullptr;
            NodePtr r = parseUnary(depth);
            if (!r) return nullptr;
            l = make(op, {l, r});
        }
        return l;
    }
    // A unary plus is dropped, and unary signs bind tighter than *, so "-2*3" is (-2)*3.
    NodePtr parseUnary(int depth) {
        if (depth > kMaxDepth) return fail(QStringLiteral("expression nested too deeply"));
        if (isOp("-") || isOp("+")) {
            bool neg = isOp("-");
            if (!advance()) return nullptr;
            NodePtr a = parseUnary(depth + 1);
            if (!a) return nullptr;
            return neg ? make(Node::Op::Neg, {a}) : a;
        }
        return parsePrimary(depth);
    }
    NodePtr parsePrimary(int depth) {
        switch (tok_.kind) {
            case Token::Kind::Number:
            case Token::Kind::String: {
                auto n = std::make_shared<Node>();
                n->op = Node::Op::Const;
                n->value = tok_.value;
                if (!advance()) return nullptr;
                return n;
            }
            case Token::Kind::VarRef: {
                auto n = std::make_shared<Node>();
                n->op = Node::Op::Var;
                n->name = tok_.text;
                if (!advance()) return nullptr;
                return n;
            }
            // A name followed by '(' is a call, true or false in any case is a literal, and
            // anything else is a variable. Function names are checked only at evaluation time.
            case Token::Kind::Ident: {
                QString name = tok_.text;
                if (!advance()) return nullptr;
                if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                    auto n = std::make_shared<Node>();
                    n->value = Value(name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
                    return n;
                }
                auto n = std::make_shared<Node>();
                n->name = name;
                if (tok_.kind == Token::Kind::LParen) {
                    n->op = Node::Op::Call;
                    if (!advance()) return nullptr;
                    if (tok_.kind != Token::Kind::RParen) {
                        while (true) {
                            NodePtr a = parseOr(depth + 1);
                            if (!a) return nullptr;
                            n->args.push_back(a);
                            // The check follows the push, so the 17th argument is the one
                            // rejected.
                            if (n->args.size() > 16)
                                return fail(QStringLiteral("too many arguments"));
                            if (tok_.kind == Token::Kind::Comma) {
                                if (!advance()) return nullptr;
                                continue;
                            }
                            break;
                        }
                    }
                    if (tok_.kind != Token::Kind::RParen) return fail(QStringLiteral("missing )"));
                    if (!advance()) return nullptr;
                } else {
                    n->op = Node::Op::Var;
                }
                return n;
            }
            case Token::Kind::LParen: {
                if (!advance()) return nullptr;
                NodePtr n = parseOr(depth + 1);
                if (!n) return nullptr;
                if (tok_.kind != Token::Kind::RParen) return fail(QStringLiteral("missing )"));
                if (!advance()) return nullptr;
                return n;
            }
            case Token::Kind::End:
                return fail(QStringLiteral("unexpected end of expression"));
            default:
                return fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
        }
    }

    Lexer lex_;
    Token tok_;
    QString* error_ = nullptr;
};

// Booleans and date-times count as numbers for comparison.
bool numeric(const Value& v) {
    return v.isNumber() || v.type() == Value::Type::Boolean || v.type() == Value::Type::DateTime;
}

// Returns -1, 0 or 1. A text that does not read as a number falls back to a code-unit text
// comparison, so "10" sorts before "9" while 10 against " 10 " compares equal.
int compare(const Value& a, const Value& b, QChar sep) {
    if ((numeric(a) || a.isEmpty()) && (numeric(b) || b.isEmpty()) &&
        !(a.isEmpty() && b.isEmpty())) {
        double x = a.toReal(), y = b.toReal();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number against a text that reads as the same number compares numerically.
    if (numeric(a) != numeric(b)) {
        const Value& t = numeric(a) ? b : a;
        Value n = Value::fromLiteral(t.toText(sep).trimmed(), sep);
        if (n.isNumber()) {
            double x = numeric(a) ? a.toReal() : n.toReal();
            double y = numeric(a) ? n.toReal() : b.toReal();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    return QString::compare(a.toText(sep), b.toText(sep));
}

struct EvalError {
    QString message;
};

// '+' with any text operand concatenates, so "a" + 1 gives "a1". The result stays an integer only
// when both operands are integer, empty or boolean, and '/' is always real, so 7/2 is 3.5.
Value arith(Node::Op op, const Value& a, const Value& b, QChar sep) {
    if (op == Node::Op::Add && (a.type() == Value::Type::Text || b.type() == Value::Type::Text))
        return Value(a.toText(sep) + b.toText(sep));
    bool ints =
        (a.type() == Value::Type::Integer || a.isEmpty() || a.type() == Value::Type::Boolean) &&
        (b.type() == Value::Type::Integer || b.isEmpty() || b.type() == Value::Type::Boolean);
    switch (op) {
        case Node::Op::Add:
            if (ints) return Value(a.toInteger() + b.toInteger());
            return Value(a.toReal() + b.toReal());
        case Node::Op::Sub:
            if (ints) return Value(a.toInteger() - b.toInteger());
            return Value(a.toReal() - b.toReal());
        case Node::Op::Mul:
            if (ints) return Value(a.toInteger() * b.toInteger());
            return Value(a.toReal() * b.toReal());
        case Node::Op::Div:
            if (b.toReal() == 0.0) throw EvalError{QStringLiteral("division by zero")};
            return Value(a.toReal() / b.toReal());
        case Node::Op::IDiv:
        case Node::Op::Mod: {
            int64_t y = b.toInteger();
            if (y == 0) throw EvalError{QStringLiteral("division by zero")};
            int64_t x = a.toInteger();
            // INT64_MIN div -1 would overflow, so it yields INT64_MIN, and the matching mod yields
            // 0.
            if (x == INT64_MIN && y == -1) return Value(op == Node::Op::IDiv ? x : int64_t{0});
            // C++ truncates toward zero, so -7 div 2 is -3 and -7 mod 2 is -1.
            return Value(op == Node::Op::IDiv ? x / y : x % y);
        }
        default:
            return Value();
    }
}

// eval and callFunction call each other, so eval is declared here first.
Value eval(const Node& n, const Environment& env, int depth);

// Names match without regard to case. The argument count is checked before anything is evaluated,
// and arguments are evaluated only when arg asks for them, so iif evaluates just the branch it
// returns.
Value callFunction(const Node& n, const Environment& env, int depth) {
    const QString f = n.name.toLower();
    const auto& a = n.args;
    const QChar sep = env.decimalSeparator();
    auto arg = [&](size_t i) { return eval(*a[i], env, depth + 1); };
    auto need = [&](size_t count) {
        if (a.size() != count)
            throw EvalError{QStringLiteral("%1 takes %2 arguments").arg(n.name).arg(count)};
    };
    if (f == QLatin1String("iif")) {
        need(3);
        return arg(0).toBool() ? arg(1) : arg(2);
    }
    if (f == QLatin1String("formatfloat")) {
        need(2);
        return Value(formatNumberPattern(arg(1).toReal(), arg(0).toText(sep), sep));
    }
    if (f == QLatin1String("formatdatetime")) {
        need(2);
        return Value(formatDateTimePattern(arg(1).toDateTime(), arg(0).toText(sep)));
    }
    // Positions are 1-based: copy('abcdef', 2, 3) gives "bcd", a start below 1 becomes 1, and a
    // count past the end gives the rest of the text.
    if (f == QLatin1String("copy")) {
        need(3);
        QString s = arg(0).toText(sep);
        int64_t from = arg(1).toInteger(), count = arg(2).toInteger();
        if (from < 1) from = 1;
        if (count < 0 || from > s.size()) return Value(QString());
        return Value(s.mid(static_cast<qsizetype>(from - 1),
                           static_cast<qsizetype>(std::min<int64_t>(count, s.size()))));
    }
    if (f == QLatin1String("trim")) {
        need(1);
        return Value(arg(0).toText(sep).trimmed());
    }
    if (f == QLatin1String("uppercase")) {
        need(1);
        return Value(arg(0).toText(sep).toUpper());
    }
    if (f == QLatin1String("lowercase")) {
        need(1);
        return Value(arg(0).toText(sep).toLower());
    }
    if (f == QLatin1String("length")) {
        need(1);
        return Value(static_cast<int64_t>(arg(0).toText(sep).size()));
    }
    // The search text comes first. The 1-based position or 0 follows from indexOf's -1 plus one.
    if (f == QLatin1String("pos")) {
        need(2);
        return Value(static_cast<int64_t>(arg(1).toText(sep).indexOf(arg(0).toText(sep)) + 1));
    }
    if (f == QLatin1String("inttostr")) {
        need(1);
        return Value(QString::number(arg(0).toInteger()));
    }
    if (f == QLatin1String("floattostr")) {
        need(1);
        return Value(formatGeneral(arg(0).toReal(), 15, 0, sep));
    }
    if (f == QLatin1String("strtofloat") || f == QLatin1String("strtoint")) {
        need(1);
        Value v = Value::fromLiteral(arg(0).toText(sep).trimmed(), sep);
        if (!v.isNumber()) throw EvalError{QStringLiteral("not a number")};
        return f == QLatin1String("strtoint") ? Value(v.toInteger()) : Value(v.toReal());
    }
    // std::nearbyint uses the current floating-point rounding mode, which by default gives
    // round(2.5) = 2 and round(3.5) = 4.
    if (f == QLatin1String("round")) {
        need(1);
        double d = arg(0).toReal();
        // Halves to even, as the platform's Round does.
        return Value(static_cast<int64_t>(std::nearbyint(d)));
    }
    // int keeps a real with the fraction cut off, while trunc returns the argument's integer
    // conversion.
    if (f == QLatin1String("trunc") || f == QLatin1String("int")) {
        need(1);
        return f == QLatin1String("int") ? Value(std::trunc(arg(0).toReal()))
                                         : Value(arg(0).toInteger());
    }
    if (f == QLatin1String("frac")) {
        need(1);
        double d = arg(0).toReal();
        return Value(d - std::trunc(d));
    }
    if (f == QLatin1String("abs")) {
        need(1);
        Value v = arg(0);
        if (v.type() == Value::Type::Integer)
            return Value(v.toInteger() < 0 ? -v.toInteger() : v.toInteger());
        return Value(std::fabs(v.toReal()));
    }
    // Ties return the second argument for min and the first for max. With less false, min tests
    // true == false and gives y, while max tests false == false and gives x.
    if (f == QLatin1String("min") || f == QLatin1String("max")) {
        need(2);
        Value x = arg(0), y = arg(1);
        bool less = compare(x, y, sep) < 0;
        return (f == QLatin1String("min")) == less ? x : y;
    }
    if (f == QLatin1String("datetostr")) {
        need(1);
        return Value(formatDateTimePattern(arg(0).toDateTime(), QStringLiteral("dd.mm.yyyy")));
    }
    if (f == QLatin1String("timetostr")) {
        need(1);
        return Value(formatDateTimePattern(arg(0).toDateTime(), QStringLiteral("hh:nn:ss")));
    }
    throw EvalError{QStringLiteral("unknown function %1").arg(n.name)};
}

// Each child adds one to depth, so the limit bounds the tree height at evaluation.
Value eval(const Node& n, const Environment& env, int depth) {
    if (depth > kMaxDepth) throw EvalError{QStringLiteral("expression nested too deeply")};
    const QChar sep = env.decimalSeparator();
    switch (n.op) {
        case Node::Op::Const:
            return n.value;
        // The lookup result is ignored, so an unknown variable evaluates to an empty Value without
        // error.
        case Node::Op::Var: {
            Value v;
            env.lookup(n.name, &v);
            return v;
        }
        case Node::Op::Neg: {
            Value v = eval(*n.args[0], env, depth + 1);
            if (v.type() == Value::Type::Integer) return Value(-v.toInteger());
            return Value(-v.toReal());
        }
        case Node::Op::Not:
            return Value(!eval(*n.args[0], env, depth + 1).toBool());
        // And and Or skip the right operand when the left operand decides the result; Xor always
        // evaluates both.
        case Node::Op::And: {
            if (!eval(*n.args[0], env, depth + 1).toBool()) return Value(false);
            return Value(eval(*n.args[1], env, depth + 1).toBool());
        }
        case Node::Op::Or: {
            if (eval(*n.args[0], env, depth + 1).toBool()) return Value(true);
            return Value(eval(*n.args[1], env, depth + 1).toBool());
        }
        case Node::Op::Xor:
            return Value(eval(*n.args[0], env, depth + 1).toBool() !=
                         eval(*n.args[1], env, depth + 1).toBool());
        case Node::Op::Eq:
        case Node::Op::Ne:
        case Node::Op::Lt:
        case Node::Op::Le:
        case Node::Op::Gt:
        case Node::Op::Ge: {
            int c =
                compare(eval(*n.args[0], env, depth + 1), eval(*n.args[1], env, depth + 1), sep);
            switch (n.op) {
                case Node::Op::Eq:
                    return Value(c == 0);
                case Node::Op::Ne:
                    return Value(c != 0);
                case Node::Op::Lt:
                    return Value(c < 0);
                case Node::Op::Le:
                    return Value(c <= 0);
                case Node::Op::Gt:
                    return Value(c > 0);
                default:
                    return Value(c >= 0);
            }
        }
        case Node::Op::Call:
            return callFunction(n, env, depth);
        // Every remaining op is a binary arithmetic operator handled by arith.
        default:
            return arith(n.op, eval(*n.args[0], env, depth + 1), eval(*n.args[1], env, depth + 1),
                         sep);
    }
}

}  // namespace

// When the tree is null, error always gets a message, with "syntax error" as the fallback.
NodePtr parse(const QString& text, QString* error) {
    QString err;
    Parser p(text);
    NodePtr n = p.run(&err);
    if (!n && error) *error = err.isEmpty() ? QStringLiteral("syntax error") : err;
    return n;
}

// Only EvalError is caught. The result is then an empty Value with error set.
Value evaluate(const Node& node, const Environment& env, QString* error) {
    try {
        return eval(node, env, 0);
    } catch (const EvalError& e) {
        if (error) *error = e.message;
        return Value();
    }
}

// Matches names without regard to case, unlike variableNames, which drops only exact duplicates
// and keeps first-seen order.
bool references(const Node& node, const QString& name) {
    if (node.op == Node::Op::Var && node.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    for (const auto& a : node.args)
        if (references(*a, name)) return true;
    return false;
}

QStringList variableNames(const Node& node) {
    QStringList out;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        if (n.op == Node::Op::Var && !out.contains(n.name)) out << n.name;
        for (const auto& a : n.args) walk(*a);
    };
    walk(node);
    return out;
}

// Brackets nest, and single quotes hide brackets from the count, but double quotes do not. An
// unmatched '[' stays literal, so "Total: [Sum([a])] x" gives "Total: ", tag "Sum([a])" and " x".
TextTemplate splitTemplate(const QString& text) {
    TextTemplate t;
    const int n = static_cast<int>(text.size());
    QString lit;
    int i = 0;
    while (i < n) {
        if (text[i] == QLatin1Char('[')) {
            // Find the matching ']' allowing nested brackets and quoted strings inside the tag.
            int depth = 1, j = i + 1;
            QChar quote;
            for (; j < n; ++j) {
                QChar c = text[j];
                if (!quote.isNull()) {
                    if (c == quote) quote = QChar();
                } else if (c == QLatin1Char('\'')) {
                    quote = c;
                } else if (c == QLatin1Char('[')) {
                    ++depth;
                } else if (c == QLatin1Char(']') && --depth == 0) {
                    break;
                }
            }
            if (j < n) {
                if (!lit.isEmpty()) {
                    t.parts.push_back(TextPart{lit, false, nullptr, false, QString()});
                    lit.clear();
                }
                t.parts.push_back(
                    TextPart{text.mid(i + 1, j - i - 1), true, nullptr, false, QString()});
                t.hasTags = true;
                i = j + 1;
                continue;
            }
        }
        lit += text[i++];
    }
    if (!lit.isEmpty()) t.parts.push_back(TextPart{lit, false, nullptr, false, QString()});
    return t;
}

// The trimmed tag text is tried first as a variable name, so [Customer Name] resolves even though
// it would not parse. Otherwise the parse result and its error are cached in the part on first
// use, and the cached parse error is reported on every later call.
Value evaluateTag(const TextPart& part, const Environment& env, QString* error) {
    const QString name = part.text.trimmed();
    Value v;
    if (env.lookup(name, &v)) return v;
    if (!part.parsed) {
        part.parsed = true;
        part.node = parse(name, &part.parseError);
    }
    if (!part.node) {
        if (error) *error = part.parseError;
        return Value();
    }
    return evaluate(*part.node, env, error);
}

}  // namespace tiberlan::engine::expr
