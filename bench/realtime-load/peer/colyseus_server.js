// The benchmark's peer: Colyseus's own relay room, served on loopback at the port given.
const { Server, RelayRoom } = require("@colyseus/core");
const { WebSocketTransport } = require("@colyseus/ws-transport");

const port = Number(process.argv[2] || 2567);
const server = new Server({ transport: new WebSocketTransport() });
server.define("relay", RelayRoom);
server.listen(port, "127.0.0.1").then(() => console.error(`listening on 127.0.0.1:${port}`));
process.on("SIGTERM", () => server.gracefullyShutdown().then(() => process.exit(0)));
