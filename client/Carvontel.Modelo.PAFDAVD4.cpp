#include "client/Carvontel.Modelo.PAFDAVD4.h"

#include "platform/Format.h"
#include "platform/Text.h"

#include <QDateTime>

void TCarvontelModeloPAFDAVD4::setHoraAlteracao(const QString &AValue)
{
    if (Trim(AValue).isEmpty())
        return;
    QString digits = AValue;
    digits.remove(QLatin1Char(':'));
    const qint64 horas = StrToIntDef(digits.mid(0, 2), 0);
    const qint64 minutos = StrToIntDef(digits.mid(2, 2), 0);
    const qint64 segundos = StrToIntDef(digits.mid(4, 2), 0);
    // Counted on a zone-less clock: the register's time is a wall-clock time, and a local
    // daylight-saving gap must not move it.
    const QDateTime inicio(ToQDate(DateOf(dataAlteracao)), QTime(0, 0), Qt::UTC);
    dataAlteracao = FromQDateTime(inicio.addSecs(horas * 3600 + minutos * 60 + segundos));
}
