#ifndef QFT_UTILITIES_CRC_H
#define QFT_UTILITIES_CRC_H

#include <QtGlobal>

namespace NCRC
{

// A table-driven checksum. A copy never inherits the table: it starts
// unbuilt and zeroed, and must run buildTable() before use.
class CCRC
{
public:
    CCRC();
    CCRC(const CCRC& a_roOther);
    CCRC& operator=(const CCRC& a_roOther);
    virtual ~CCRC() = default;

    virtual int buildTable() = 0;
    virtual quint32 update(const quint8* a_pui8Data, quint32 a_ui32Length, quint32 a_ui32Crc) = 0;

    bool isTableBuilt() const { return m_bTableBuilt; }

protected:
    quint32 m_aui32Table[256];
    bool m_bTableBuilt;
};

} // namespace NCRC

#endif
