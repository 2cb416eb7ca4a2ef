'''BlueZ 5 with one adapter and one DSP, for the Qt Bluetooth backend test.

Serves what Qt's BlueZ D-Bus backend needs for an LE central: a powered
Adapter1 found through GetManagedObjects, LE discovery (the DSP appears through
InterfacesAdded once StartDiscovery is called), Device1.Connect that resolves
the services, the DSP's GATT service with its write characteristic and its
notify characteristic (with a CCCD), StartNotify, and WriteValue. The DSP greets
a complete host InitMessage frame with a "password correct" reply, indicated as
a PropertiesChanged of Value on the notify characteristic.

Test control on "/", interface org.bluez.Mock: GetWrites() -> aay, the written
pieces in order; GetWriteTypes() -> as, the "type" option of each write;
IsConnected(address) -> b; Reset() forgets the writes and ends the relay.

Relay mode, for a DSP simulated by the test program itself: SetRelay(true)
stops the built-in greeting reply; from then on every written piece is sent out
as the signal Written(ay), the link of the DSP as Linked(b) and its indications
being switched on or off as Notifying(b), and Indicate(ay) indicates the bytes
given.
'''

import dbus

from dbusmock import OBJECT_MANAGER_IFACE, mockobject

BUS_NAME = 'org.bluez'
MAIN_OBJ = '/'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MOCK_IFACE = 'org.bluez.Mock'
ADAPTER_IFACE = 'org.bluez.Adapter1'
DEVICE_IFACE = 'org.bluez.Device1'
SERVICE_IFACE = 'org.bluez.GattService1'
CHARACTERISTIC_IFACE = 'org.bluez.GattCharacteristic1'
DESCRIPTOR_IFACE = 'org.bluez.GattDescriptor1'

ADAPTER = '/org/bluez/hci0'
DEVICE_ADDRESS = 'C0:FF:EE:00:00:01'
DEVICE_NAME = 'KORVELL-DSP'
DEVICE = ADAPTER + '/dev_C0_FF_EE_00_00_01'
# A known device whose link comes up but never resolves its services.
STUCK_ADDRESS = 'C0:FF:EE:00:00:02'
STUCK_DEVICE = ADAPTER + '/dev_C0_FF_EE_00_00_02'
INFO_SERVICE = DEVICE + '/service0001'
DSP_SERVICE = DEVICE + '/service0010'
WRITE_CHARACTERISTIC = DSP_SERVICE + '/char0011'
NOTIFY_CHARACTERISTIC = DSP_SERVICE + '/char0013'
NOTIFY_CCCD = NOTIFY_CHARACTERISTIC + '/desc0015'

DSP_SERVICE_UUID = '0000ae00-0000-1000-8000-00805f9b34fb'
WRITE_UUID = '0000ae01-0000-1000-8000-00805f9b34fb'
NOTIFY_UUID = '0000ae02-0000-1000-8000-00805f9b34fb'
CCCD_UUID = '00002902-0000-1000-8000-00805f9b34fb'
INFO_SERVICE_UUID = '0000180a-0000-1000-8000-00805f9b34fb'

HOST_START = 0xEE
INIT_CODE = 0xF7
# ReplyMessage, status 0: the password is correct (or none is needed).
REPLY_CORRECT = [0xEF, 0xF6, 0x03, 0x00, 0x00, 0x00, 0x00]

# 'root' is the mock's "/" object, the object manager.
state = {'root': None, 'writes': [], 'write_types': [], 'received': [], 'relay': False}


def byte_array(values):
    return dbus.Array([dbus.Byte(v) for v in values], signature='y', variant_level=1)


def emit_changed(obj, interface, changes):
    for name, value in changes.items():
        obj.props[interface][name] = value
    obj.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [interface, changes, []])


def add_object(path, interface, properties, methods):
    root = state['root']
    root.AddObject(path, interface, properties, methods)
    root.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                    [dbus.ObjectPath(path), {interface: properties}])


def remove_object(path, interface):
    if path not in mockobject.objects:
        return
    root = state['root']
    root.RemoveObject(path)
    root.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesRemoved', 'oas', [dbus.ObjectPath(path), [interface]])


def start_discovery(adapter):
    emit_changed(adapter, ADAPTER_IFACE, {'Discovering': dbus.Boolean(True, variant_level=1)})
    if DEVICE not in mockobject.objects:
        add_device()


def stop_discovery(adapter):
    emit_changed(adapter, ADAPTER_IFACE, {'Discovering': dbus.Boolean(False, variant_level=1)})


def set_discovery_filter(adapter, discovery_filter):
    adapter.discovery_filter = discovery_filter


def add_device(path=DEVICE, address=DEVICE_ADDRESS, name=DEVICE_NAME):
    add_object(path, DEVICE_IFACE, {
        'Address': dbus.String(address, variant_level=1),
        'AddressType': dbus.String('public', variant_level=1),
        'Name': dbus.String(name, variant_level=1),
        'Alias': dbus.String(name, variant_level=1),
        'Class': dbus.UInt32(0, variant_level=1),
        'Appearance': dbus.UInt16(0, variant_level=1),
        'UUIDs': dbus.Array([DSP_SERVICE_UUID], signature='s', variant_level=1),
        'Paired': dbus.Boolean(False, variant_level=1),
        'Connected': dbus.Boolean(False, variant_level=1),
        'Trusted': dbus.Boolean(False, variant_level=1),
        'Blocked': dbus.Boolean(False, variant_level=1),
        'LegacyPairing': dbus.Boolean(False, variant_level=1),
        'Adapter': dbus.ObjectPath(ADAPTER, variant_level=1),
        'RSSI': dbus.Int16(-52, variant_level=1),
        'ServicesResolved': dbus.Boolean(False, variant_level=1),
    }, [
        ('Connect', '', '', connect_device),
        ('Disconnect', '', '', disconnect_device),
    ])


def relay(signal, signature, value):
    if state['relay']:
        state['root'].EmitSignal(MOCK_IFACE, signal, signature, [value])


def connect_device(device):
    emit_changed(device, DEVICE_IFACE, {'Connected': dbus.Boolean(True, variant_level=1)})
    if device.path == STUCK_DEVICE:
        return
    relay('Linked', 'b', dbus.Boolean(True))
    add_gatt_objects()
    emit_changed(device, DEVICE_IFACE, {'ServicesResolved': dbus.Boolean(True, variant_level=1)})


def disconnect_device(device):
    if device.path == STUCK_DEVICE:
        emit_changed(device, DEVICE_IFACE, {'Connected': dbus.Boolean(False, variant_level=1)})
        return
    emit_changed(device, DEVICE_IFACE, {'ServicesResolved': dbus.Boolean(False, variant_level=1)})
    for path, interface in ((NOTIFY_CCCD, DESCRIPTOR_IFACE), (NOTIFY_CHARACTERISTIC, CHARACTERISTIC_IFACE),
                            (WRITE_CHARACTERISTIC, CHARACTERISTIC_IFACE), (DSP_SERVICE, SERVICE_IFACE),
                            (INFO_SERVICE, SERVICE_IFACE)):
        remove_object(path, interface)
    state['received'].clear()
    relay('Linked', 'b', dbus.Boolean(False))
    emit_changed(device, DEVICE_IFACE, {'Connected': dbus.Boolean(False, variant_level=1)})


def characteristic_methods():
    return [
        ('ReadValue', 'a{sv}', 'ay', read_value),
        ('WriteValue', 'aya{sv}', '', write_value),
        ('StartNotify', '', '', start_notify),
        ('StopNotify', '', '', stop_notify),
    ]


def add_gatt_objects():
    if DSP_SERVICE in mockobject.objects:
        return
    for path, uuid in ((INFO_SERVICE, INFO_SERVICE_UUID), (DSP_SERVICE, DSP_SERVICE_UUID)):
        add_object(path, SERVICE_IFACE, {
            'UUID': dbus.String(uuid, variant_level=1),
            'Primary': dbus.Boolean(True, variant_level=1),
            'Device': dbus.ObjectPath(DEVICE, variant_level=1),
            'Includes': dbus.Array([], signature='o', variant_level=1),
        }, [])
    for path, uuid, flags in ((WRITE_CHARACTERISTIC, WRITE_UUID, ['write-without-response', 'write']),
                              (NOTIFY_CHARACTERISTIC, NOTIFY_UUID, ['indicate'])):
        add_object(path, CHARACTERISTIC_IFACE, {
            'UUID': dbus.String(uuid, variant_level=1),
            'Service': dbus.ObjectPath(DSP_SERVICE, variant_level=1),
            'Value': byte_array([]),
            'Notifying': dbus.Boolean(False, variant_level=1),
            'Flags': dbus.Array(flags, signature='s', variant_level=1),
        }, characteristic_methods())
    add_object(NOTIFY_CCCD, DESCRIPTOR_IFACE, {
        'UUID': dbus.String(CCCD_UUID, variant_level=1),
        'Characteristic': dbus.ObjectPath(NOTIFY_CHARACTERISTIC, variant_level=1),
        'Value': byte_array([0, 0]),
        'Flags': dbus.Array(['read', 'write'], signature='s', variant_level=1),
    }, [
        ('ReadValue', 'a{sv}', 'ay', read_descriptor),
        ('WriteValue', 'aya{sv}', '', write_descriptor),
    ])


def read_value(characteristic, _options):
    return characteristic.props[CHARACTERISTIC_IFACE]['Value']


def read_descriptor(descriptor, _options):
    return descriptor.props[DESCRIPTOR_IFACE]['Value']


def write_descriptor(descriptor, value, _options):
    emit_changed(descriptor, DESCRIPTOR_IFACE, {'Value': byte_array(value)})


def start_notify(characteristic):
    emit_changed(characteristic, CHARACTERISTIC_IFACE, {'Notifying': dbus.Boolean(True, variant_level=1)})
    relay('Notifying', 'b', dbus.Boolean(True))


def stop_notify(characteristic):
    emit_changed(characteristic, CHARACTERISTIC_IFACE, {'Notifying': dbus.Boolean(False, variant_level=1)})
    relay('Notifying', 'b', dbus.Boolean(False))


def write_value(characteristic, value, options):
    if characteristic.path != WRITE_CHARACTERISTIC:
        raise dbus.exceptions.DBusException('Write not permitted', name='org.bluez.Error.NotPermitted')
    piece = [int(b) for b in value]
    state['writes'].append(piece)
    state['write_types'].append(str(options.get('type', '')))
    if state['relay']:
        relay('Written', 'ay', dbus.Array([dbus.Byte(b) for b in piece], signature='y'))
        return
    state['received'].extend(piece)
    answer_complete_frames()


def answer_complete_frames():
    received = state['received']
    while len(received) >= 3 and received[0] == HOST_START and len(received) >= received[2] + 4:
        frame = received[:received[2] + 4]
        del received[:received[2] + 4]
        if frame[1] == INIT_CODE:
            indicate(REPLY_CORRECT)
    if received and received[0] != HOST_START:
        received.clear()


def indicate(frame):
    notify = mockobject.objects.get(NOTIFY_CHARACTERISTIC)
    if notify is None or not notify.props[CHARACTERISTIC_IFACE]['Notifying']:
        return
    emit_changed(notify, CHARACTERISTIC_IFACE, {'Value': byte_array(frame)})


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='aay')
def GetWrites(_self):
    return dbus.Array([dbus.Array([dbus.Byte(b) for b in piece], signature='y') for piece in state['writes']],
                      signature='ay')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def GetWriteTypes(_self):
    return dbus.Array(state['write_types'], signature='s')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def Reset(_self):
    state['writes'].clear()
    state['write_types'].clear()
    state['received'].clear()
    state['relay'] = False


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetRelay(_self, on):
    state['relay'] = bool(on)
    state['received'].clear()


@dbus.service.method(MOCK_IFACE, in_signature='ay', out_signature='')
def Indicate(_self, value):
    indicate([int(b) for b in value])


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='b')
def IsConnected(_self, address):
    path = ADAPTER + '/dev_' + address.replace(':', '_').upper()
    device = mockobject.objects.get(path)
    return bool(device is not None and device.props[DEVICE_IFACE]['Connected'])


def load(mock, _parameters):
    state['root'] = mock
    add_object(ADAPTER, ADAPTER_IFACE, {
        'Address': dbus.String('00:1A:7D:DA:71:13', variant_level=1),
        'AddressType': dbus.String('public', variant_level=1),
        'Name': dbus.String('korvell-test', variant_level=1),
        'Alias': dbus.String('korvell-test', variant_level=1),
        'Class': dbus.UInt32(268, variant_level=1),
        'Powered': dbus.Boolean(True, variant_level=1),
        'Discoverable': dbus.Boolean(False, variant_level=1),
        'DiscoverableTimeout': dbus.UInt32(180, variant_level=1),
        'Pairable': dbus.Boolean(True, variant_level=1),
        'PairableTimeout': dbus.UInt32(0, variant_level=1),
        'Discovering': dbus.Boolean(False, variant_level=1),
        'UUIDs': dbus.Array([], signature='s', variant_level=1),
        'Modalias': dbus.String('usb:v1D6Bp0246d0540', variant_level=1),
    }, [
        ('StartDiscovery', '', '', start_discovery),
        ('StopDiscovery', '', '', stop_discovery),
        ('SetDiscoveryFilter', 'a{sv}', '', set_discovery_filter),
        ('GetDiscoveryFilters', '', 'as', 'ret = ["UUIDs", "RSSI", "Transport", "DuplicateData"]'),
        ('RemoveDevice', 'o', '', ''),
    ])
    add_device(STUCK_DEVICE, STUCK_ADDRESS, 'STUCK')
