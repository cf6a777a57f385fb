// The markup check of a page: unclosed and misnested elements, stray end tags,
// duplicate ids, attributes without the value they need, obsolete and unknown
// elements, as HTML Tidy (libtidy) reports them, each placed in the editor's text.
#pragma once

#include "checks/finding.h"

#include <QByteArrayView>
#include <QList>

namespace checks {

// At most this many findings are listed; a last one says how many more there were.
inline constexpr int MaxMarkupFindings = 1000;
// The check stops before an element nested deeper than this (an estimate of the
// open elements), or before a tag with more attributes than this, and says so in
// a last finding: tidy's parse is recursive and slows down with either.
inline constexpr int MaxMarkupDepth = 1000;
inline constexpr int MaxMarkupAttributes = 1000;

// The markup problems of a page, as tidy reports them, each placed in the text.
// utf8: the page's text as the editor holds it (UTF-8, whatever the file's
// encoding; it may hold bytes that are not UTF-8 and NUL bytes).
// Safe on any thread; each call has a tidy document of its own.
QList<Finding> checkMarkup(QByteArrayView utf8);

} // namespace checks
