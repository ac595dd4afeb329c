#include "MessageService.h"

namespace {
// Until a real one is installed, messages go nowhere and questions answer their default.
class SilentMessages : public MessageService
{
public:
    Button show(const QString &, const QString &, Icon, int, Button defaultButton) override
    {
        return defaultButton;
    }
};

SilentMessages silent;
MessageService *current = &silent;
} // namespace

MessageService *MessageService::instance()
{
    return current;
}

void MessageService::install(MessageService *service)
{
    current = service ? service : &silent;
}
