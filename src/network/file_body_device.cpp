/*
 * Presents bytes in memory, a file and more bytes in memory as one read-only, seekable device. A
 * single offset over the joined length decides which part a read comes from, and open() must
 * succeed first because it fixes the file's share of that length.
 */
#include "network/file_body_device.h"

#include <algorithm>
#include <cstring>

FileBodyDevice::FileBodyDevice(QByteArray head, const QString& path, QByteArray tail,
                               QObject* parent)
    : QIODevice(parent)
    , m_head(std::move(head))
    , m_file(path)
    , m_tail(std::move(tail))
{}

bool FileBodyDevice::open(OpenMode mode)
{
    // ReadWrite contains the WriteOnly bit, so it is refused too.
    if ((mode & WriteOnly) || !m_file.open(QIODevice::ReadOnly)) {
        return false;
    }
    m_fileSize = m_file.size();
    m_offset = 0;
    // Unbuffered keeps QIODevice from reading ahead, which would move m_offset, and so atEnd(),
    // past what the reader has received.
    return QIODevice::open(ReadOnly | Unbuffered);
}

void FileBodyDevice::close()
{
    m_file.close();
    QIODevice::close();
}

qint64 FileBodyDevice::size() const
{
    return m_head.size() + m_fileSize + m_tail.size();
}

bool FileBodyDevice::seek(qint64 position)
{
    if (position < 0 || position > size() || !QIODevice::seek(position)) {
        return false;
    }
    m_offset = position;
    return true;
}

bool FileBodyDevice::atEnd() const
{
    return m_offset >= size();
}

qint64 FileBodyDevice::readData(char* data, qint64 maxSize)
{
    // One read can span parts: with a 10-byte head and a 100-byte file, 50 bytes from offset 0 are
    // 10 of the head and 40 of the file.
    qint64 done = 0;
    while (done < maxSize && m_offset < size()) {
        const qint64 want = maxSize - done;
        qint64 got = 0;
        if (m_offset < m_head.size()) {
            got = std::min(want, m_head.size() - m_offset);
            std::memcpy(data + done, m_head.constData() + m_offset, size_t(got));
        } else if (m_offset < m_head.size() + m_fileSize) {
            const qint64 inFile = m_offset - m_head.size();
            if (m_file.pos() != inFile && !m_file.seek(inFile)) {
                return -1;
            }
            got = m_file.read(data + done, std::min(want, m_fileSize - inFile));
            // The file shrank or failed while it was sent: the body cannot be completed.
            if (got <= 0) {
                // Bytes already copied by this call are given up with it.
                return -1;
            }
        } else {
            const qint64 inTail = m_offset - m_head.size() - m_fileSize;
            got = std::min(want, m_tail.size() - inTail);
            std::memcpy(data + done, m_tail.constData() + inTail, size_t(got));
        }
        done += got;
        m_offset += got;
    }
    return done;
}

qint64 FileBodyDevice::writeData(const char*, qint64)
{
    return -1;
}
