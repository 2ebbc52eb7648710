#pragma once

#include "utils/json.h"

#include <QByteArray>
#include <QByteArrayView>

#include <stdexcept>

// The input is not a value of the PHP serialisation format that the decoder accepts.
class PhpSerializedFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A strict, bounded decoder of PHP's serialisation format into the program's JSON values.
//
// Accepted: arrays "a:<n>:{...}", strings "s:<bytes>:\"...\";" (valid UTF-8), integers
// "i:<digits>;" (64-bit), doubles "d:<decimal>;" (finite), booleans "b:0;"/"b:1;" and null
// "N;", each in the format's exact syntax. Refused: objects and custom-serialised values,
// references, enum cases, anything else, a declared length or count larger than what remains,
// nesting deeper than maxDepth, input longer than maxInputBytes, a key twice in one array and
// any byte after the value.
//
// An array whose keys are exactly the integers 0, 1, ... in order becomes a JSON list; any other
// array a JSON map in the array's order, integer keys written in decimal. Runs in time linear in
// its input and recurses at most maxDepth levels.
class PhpSerializedDecoder {
public:
    static constexpr int maxDepth = 32;
    static constexpr qsizetype maxInputBytes = 64 * 1024;

    // Any accepted value. Throws PhpSerializedFormatException.
    static Json decode(QByteArrayView input);

    // An array whose every key is a string, as a JSON map (the empty array gives the empty map).
    // Throws PhpSerializedFormatException for anything else.
    static Json decodeMap(QByteArrayView input);

    // A value of the kinds the decoder gives (null, booleans, numbers, UTF-8 strings, lists and
    // maps) written in the format; decode() of the result gives the value back. Doubles are
    // written with the shortest text that reads back to the same number. Throws
    // PhpSerializedFormatException for a value nested deeper than maxDepth.
    static QByteArray encode(const Json& value);
};
