#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>

// A request body made of bytes before a file, the file and bytes after it, read on demand so
// that the file is never held in memory. Random access, so the network layer knows its length.
class FileBodyDevice final : public QIODevice {
    Q_OBJECT

public:
    FileBodyDevice(QByteArray head, const QString& path, QByteArray tail,
                   QObject* parent = nullptr);

    // Opens the file for reading; its size then stays the body's.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QByteArray m_head;
    QFile m_file;
    QByteArray m_tail;
    qint64 m_fileSize = 0;
    qint64 m_offset = 0;
};
