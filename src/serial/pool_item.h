#ifndef QFT_SERIAL_POOL_ITEM_H
#define QFT_SERIAL_POOL_ITEM_H

namespace NSerialStack
{

class CLocalMessagePool;

// Something that lives in a message pool: it can be linked into the pool's
// free list and gives itself back with release().
class IPoolItem
{
public:
    virtual ~IPoolItem() = default;
    virtual void setNext(IPoolItem* a_poNext) = 0;
    virtual IPoolItem* getNext() const = 0;
    virtual bool hasPool() const = 0;
    virtual CLocalMessagePool* getPool() const = 0;
    virtual void setPool(CLocalMessagePool* a_poPool) = 0;
    virtual void release() = 0;
};

} // namespace NSerialStack

#endif
