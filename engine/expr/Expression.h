// Expressions of memo tags and highlight conditions (internal to the engine).
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/Value.h"

namespace tiberlan::engine::expr {

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// Resolves names met in expressions. Unknown names give an Empty value.
class Environment {
  public:
    virtual ~Environment() = default;
    virtual bool lookup(const QString& name, Value* out) const = 0;
    virtual QChar decimalSeparator() const = 0;
};

// Parses `text`; on a syntax error returns null and sets *error.
NodePtr parse(const QString& text, QString* error);

// Evaluates; a run-time error (division by zero, bad call) sets *error and returns Empty.
Value evaluate(const Node& node, const Environment& env, QString* error);

// True when the expression reads the variable `name` (compared case-insensitively).
bool references(const Node& node, const QString& name);

// Names of the variables an expression reads.
QStringList variableNames(const Node& node);

// A memo text split into literal pieces and [tags]. Tags are parsed once, on first use.
struct TextPart {
    QString text;  // literal text, or the tag content
    bool tag = false;
    mutable NodePtr node;
    mutable bool parsed = false;
    mutable QString parseError;
};

struct TextTemplate {
    std::vector<TextPart> parts;
    bool hasTags = false;
};

TextTemplate splitTemplate(const QString& text);

// Tag content found as a whole name first (names may hold '-' or blanks), else evaluated.
Value evaluateTag(const TextPart& part, const Environment& env, QString* error);

}  // namespace tiberlan::engine::expr
