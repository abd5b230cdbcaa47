/*
 * Splits a multipart/form-data body into its parts, using the boundary that the Content-Type
 * names. boundaryOf extracts that boundary. parse walks from one delimiter to the next, and
 * readDisposition fills each part's name and filename from its Content-Disposition line. Any
 * malformed step makes the whole parse return none rather than a partial list.
 */
#include "http/MultipartForm.h"

#include <QRegularExpression>

namespace {

QByteArray boundaryOf(const QByteArray& contentType)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*multipart/form-data\\s*;.*boundary=(\"([^\"]+)\"|[^;\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return {};
    const QString quoted = match.captured(2);
    // A quoted boundary is taken without its quotes. For boundary="abc", capture 2 is abc; for
    // boundary=abc, capture 2 is empty and capture 1 gives abc.
    return (quoted.isEmpty() ? match.captured(1) : quoted).toLatin1();
}

// Reads name="..." and filename="..." of a Content-Disposition header line.
void readDisposition(const QString& line, MultipartForm::Part& part)
{
    static const QRegularExpression name(QStringLiteral(";\\s*name=\"([^\"]*)\""));
    static const QRegularExpression filename(QStringLiteral(";\\s*filename=\"([^\"]*)\""));
    const auto nameMatch = name.match(line);
    if (nameMatch.hasMatch())
        part.name = nameMatch.captured(1);
    const auto fileMatch = filename.match(line);
    if (fileMatch.hasMatch()) {
        part.filename = fileMatch.captured(1);
        part.hasFilename = true;
    }
}

} // namespace

std::optional<QList<MultipartForm::Part>> MultipartForm::parse(const QByteArray& contentType, const QByteArray& body)
{
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;

    QList<Part> parts;
    // The first delimiter may open the body or follow a preamble, where it is found with its
    // leading CRLF. Skipping that CRLF leaves position on the dashes in both cases.
    qsizetype position = body.startsWith(delimiter) ? 0 : body.indexOf(nextDelimiter);
    if (position < 0)
        return std::nullopt;
    if (position > 0)
        position += 2;
    for (;;) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            return parts; // the closing boundary; whatever follows it is ignored
        // After any delimiter but the closing one, only a line end may follow.
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        const qsizetype next = body.indexOf(nextDelimiter, position);
        // A part needs its blank line before the next delimiter, and its content ends at the CRLF
        // before that delimiter. So a part with no delimiter after it fails, and so does a body
        // lacking the closing dashes.
        if (headersEnd < 0 || next < 0 || headersEnd > next)
            return std::nullopt;
        Part part;
        // Lines are split on LF alone, and the trim drops each CR.
        const QList<QByteArray> headers = body.mid(position, headersEnd - position).split('\n');
        for (const QByteArray& header : headers) {
            const QString line = QString::fromUtf8(header.trimmed());
            if (line.startsWith(QLatin1String("content-disposition:"), Qt::CaseInsensitive))
                readDisposition(line, part);
        }
        part.content = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Position lands on the dashes of the delimiter just found, so the next pass steps over
        // it.
        position = next + 2;
    }
}
