#pragma once
// Where RtfParser puts what it reads: text runs with their character format and the block
// structure. The parser decides where blocks start and end, so every sink sees the same
// paragraphs.

#include <QStringView>

class QTextBlockFormat;
class QTextCharFormat;

namespace lineo {

class RtfSink
{
public:
    virtual ~RtfSink() = default;

    // False when the sink ignores formats: the parser then passes empty ones.
    virtual bool wantsFormats() const = 0;

    // Text for the current block; never holds block separators.
    virtual void text(QStringView text, const QTextCharFormat &format) = 0;
    // Starts a new block after the current one; format is the new block's character format.
    virtual void newBlock(const QTextCharFormat &format) = 0;
    // The format of the current block, given when the block is complete.
    virtual void blockFormat(const QTextBlockFormat &format) = 0;
};

} // namespace lineo
