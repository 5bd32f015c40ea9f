#pragma once

#include <QMetaType>

// One line per model property: the Q_PROPERTY and its zero-initialised member.
//     KT_PROPERTY(QString, nome)
// The class must still write the word Q_GADGET itself (moc looks for it literally).
#define KT_PROPERTY(Type, name)                                                                    \
    Q_PROPERTY(Type name MEMBER name)                                                              \
public:                                                                                            \
    Type name{};
